// Gestalt (what the toolbox reports about itself) and access keys (keys a
// caller registers by key type, for this process or, with the system flag,
// kept in the user's preferences for every process). Main thread only.
#pragma once
#include "movietoolbox/atoms.h"

extern "C" {

enum : uint32_t {
    gestaltQuickTime = 0x7174696D,   // 'qtim': the toolbox's API version
    kAccessKeyAtomType = 0x61636B79,  // 'acky': one key in QTGetAccessKeys' container
};
enum : int32_t {
    kQTGestaltVersion = 0x07608000,   // 7.6
    kAccessKeySystemFlag = 1,
};
enum : OSErr {
    gestaltUndefSelectorErr = -5551,
};

/// gestaltUndefSelectorErr (and `*response` untouched) for other selectors.
OSErr Gestalt(OSType selector, int32_t* response);
/// The version 'qtim' reports from now on, for tests of older systems (0:
/// the toolbox's own). Not QuickTime API.
void SetGestaltQuickTimeVersionForTesting(int32_t version);

/// `accessKeyType` is a length-prefixed string; the key is the handle's
/// bytes. Registering a key already there changes nothing; unregistering
/// one that is not there gives paramErr.
OSErr QTRegisterAccessKey(const unsigned char* accessKeyType, int32_t flags, Handle accessKey);
OSErr QTUnregisterAccessKey(const unsigned char* accessKeyType, int32_t flags, Handle accessKey);
/// A new container whose root holds one 'acky' leaf per key of that type
/// (this process's first, then the system's, each in registration order).
OSErr QTGetAccessKeys(const unsigned char* accessKeyType, int32_t flags, QTAtomContainer* keys);

}  // extern "C"
