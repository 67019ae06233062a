// Movie and track metadata: a reference-counted container over the three
// storage formats ('mdta' keyed items, 'udta' user data text, 'itms'
// iTunes-style items), with 64-bit item ids that stay valid while other
// items come and go. Changes are written into the movie at once (and so
// reach its file when it is saved); user data changed through the user
// data calls while a container is alive is seen by the next container.
// Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/movies.h"

extern "C" {

typedef uint32_t QTMetaDataRef;    // from the process-wide table; 0 is nil
typedef uint64_t QTMetaDataItem;   // 0: none (the start of a walk)
typedef OSType QTMetaDataStorageFormat;
typedef OSType QTMetaDataKeyFormat;
typedef OSType QTPropertyClass;
typedef OSType QTPropertyID;
typedef OSType QTPropertyValueType;
typedef uint32_t ByteCount;
typedef uint32_t ItemCount;
typedef int32_t OSStatus;

enum : OSType {
    kQTMetaDataStorageFormatQuickTime = 0x6D647461,  // 'mdta'
    kQTMetaDataStorageFormatiTunes = 0x69746D73,     // 'itms'
    kQTMetaDataStorageFormatUserData = 0x75647461,   // 'udta'
    kQTMetaDataKeyFormatQuickTime = 0x6D647461,      // 'mdta'
    kQTMetaDataKeyFormatiTunesShortForm = 0x6974736B,  // 'itsk'
    kQTMetaDataKeyFormatiTunesLongForm = 0x69746C6B,   // 'itlk'
    kQTMetaDataKeyFormatUserData = 0x75647461,       // 'udta'
    // Property classes: the container's, and the items' (the container
    // accepts either).
    kPropertyClass_MetaData = 0x6D657461,            // 'meta'
    kPropertyClass_MetaDataItem = 0x6D646974,        // 'mdit'
    // Item properties.
    kQTMetaDataItemPropertyID_Value = 0x76616C75,          // 'valu'
    kQTMetaDataItemPropertyID_DataType = 0x64747970,       // 'dtyp' (UInt32)
    kQTMetaDataItemPropertyID_StorageFormat = 0x73666D74,  // 'sfmt' (OSType)
    kQTMetaDataItemPropertyID_Key = 0x6B657920,            // 'key ' (bytes)
    kQTMetaDataItemPropertyID_KeyFormat = 0x6B657966,      // 'keyf' (OSType)
    kQTMetaDataItemPropertyID_Locale = 0x6C6F6320,         // 'loc ' (UInt32)
    // Container properties.
    kQTMetaDataPropertyID_StorageFormats = 0x666D7473,     // 'fmts' (OSTypes of the formats holding items)
    // Value types reported by the property information calls.
    kQTPropertyValueType_OSType = 0x636F6465,   // 'code'
    kQTPropertyValueType_UInt32 = 0x75693332,   // 'ui32'
    kQTPropertyValueType_Bytes = 0x766F6964,    // 'void'
};

// Well-known data types of item values.
enum : uint32_t {
    kQTMetaDataTypeBinary = 0,
    kQTMetaDataTypeUTF8 = 1,
    kQTMetaDataTypeUTF16BE = 2,
    kQTMetaDataTypeMacEncodedText = 3,
    kQTMetaDataTypeJPEGImage = 13,
    kQTMetaDataTypePNGImage = 14,
    kQTMetaDataTypeSignedIntegerBE = 21,
    kQTMetaDataTypeUnsignedIntegerBE = 22,
    kQTMetaDataTypeFloat32BE = 23,
    kQTMetaDataTypeFloat64BE = 24,
};

// Results (32-bit).
enum : OSStatus {
    kQTMetaDataInvalidMetaDataErr = -2260,
    kQTMetaDataInvalidItemErr = -2261,
    kQTMetaDataInvalidStorageFormatErr = -2262,
    kQTMetaDataInvalidKeyFormatErr = -2263,
    kQTMetaDataNoMoreItemsErr = -2264,
    kQTPropertyBadValueSizeErr = -2184,
    kQTPropertyNotSupportedErr = -2195,
};

/// A reference to the metadata of `movie` (or `track`); the same container
/// while a reference to it lives. Release it with QTMetaDataRelease.
OSStatus QTCopyMovieMetaData(Movie movie, QTMetaDataRef* metaData);
OSStatus QTCopyTrackMetaData(Track track, QTMetaDataRef* metaData);
QTMetaDataRef QTMetaDataRetain(QTMetaDataRef metaData);  // nil for an unknown reference
void QTMetaDataRelease(QTMetaDataRef metaData);

/// Items matching the storage format, key format and key (0 or nil: any).
OSStatus QTMetaDataGetItemCountWithKey(QTMetaDataRef metaData, QTMetaDataStorageFormat storage,
                                       QTMetaDataKeyFormat keyFormat, const void* key, ByteCount keySize,
                                       ItemCount* count);
/// The next matching item after `current` (0: the first); ends with
/// kQTMetaDataNoMoreItemsErr.
OSStatus QTMetaDataGetNextItem(QTMetaDataRef metaData, QTMetaDataStorageFormat storage, QTMetaDataItem current,
                               QTMetaDataKeyFormat keyFormat, const void* key, ByteCount keySize,
                               QTMetaDataItem* next);
/// Adds an item; key format 0 takes the storage format's own. User data
/// keys are four-character codes ('©nam'), iTunes short keys too.
OSStatus QTMetaDataAddItem(QTMetaDataRef metaData, QTMetaDataStorageFormat storage, QTMetaDataKeyFormat keyFormat,
                           const void* key, ByteCount keySize, const void* value, ByteCount valueSize,
                           uint32_t dataType, QTMetaDataItem* item);
OSStatus QTMetaDataRemoveItem(QTMetaDataRef metaData, QTMetaDataItem item);
OSStatus QTMetaDataRemoveItemsWithKey(QTMetaDataRef metaData, QTMetaDataStorageFormat storage,
                                      QTMetaDataKeyFormat keyFormat, const void* key, ByteCount keySize);
OSStatus QTMetaDataSetItem(QTMetaDataRef metaData, QTMetaDataItem item, const void* value, ByteCount valueSize,
                           uint32_t dataType);
/// Copies up to `valueSize` bytes of the value; `actualSize` gets the
/// value's whole size (nil value: the size only).
OSStatus QTMetaDataGetItemValue(QTMetaDataRef metaData, QTMetaDataItem item, void* value, ByteCount valueSize,
                                ByteCount* actualSize);

OSStatus QTMetaDataGetPropertyInfo(QTMetaDataRef metaData, QTPropertyClass propClass, QTPropertyID id,
                                   QTPropertyValueType* type, ByteCount* size, uint32_t* flags);
OSStatus QTMetaDataGetProperty(QTMetaDataRef metaData, QTPropertyClass propClass, QTPropertyID id,
                               ByteCount size, void* value, ByteCount* actualSize);
OSStatus QTMetaDataSetProperty(QTMetaDataRef metaData, QTPropertyClass propClass, QTPropertyID id,
                               ByteCount size, const void* value);
OSStatus QTMetaDataGetItemPropertyInfo(QTMetaDataRef metaData, QTMetaDataItem item, QTPropertyClass propClass,
                                       QTPropertyID id, QTPropertyValueType* type, ByteCount* size,
                                       uint32_t* flags);
OSStatus QTMetaDataGetItemProperty(QTMetaDataRef metaData, QTMetaDataItem item, QTPropertyClass propClass,
                                   QTPropertyID id, ByteCount size, void* value, ByteCount* actualSize);
OSStatus QTMetaDataSetItemProperty(QTMetaDataRef metaData, QTMetaDataItem item, QTPropertyClass propClass,
                                   QTPropertyID id, ByteCount size, const void* value);

}  // extern "C"
