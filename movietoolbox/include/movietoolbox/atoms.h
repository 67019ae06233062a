// QT atom containers (the toolbox's tree of typed, numbered atoms in one
// handle, laid out big-endian as in files) and the preferences kept in
// them. Main thread only.
#pragma once
#include "movietoolbox/memory.h"
#include "movietoolbox/movies.h"

extern "C" {

typedef Handle QTAtomContainer;
typedef int32_t QTAtom;      // an atom's offset in its container; it may change when the container does
typedef uint32_t QTAtomType;
typedef int32_t QTAtomID;

enum : QTAtom { kParentAtomIsContainer = 0 };

/// An empty container (its root atom has no children).
OSErr QTNewAtomContainer(QTAtomContainer* container);
OSErr QTDisposeAtomContainer(QTAtomContainer container);
/// Adds a child to `parent` (a parent atom, or the root): `id` 0 takes the
/// next unused id of that type; `index` (from 1, among children of that
/// type) 0 appends. Data makes a leaf atom. paramErr for a parent that holds
/// data, a type and id already there, an index past the end, a damaged
/// container; nilHandleErr for an unknown handle.
OSErr QTInsertChild(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, int16_t index,
                    int32_t dataSize, const void* data, QTAtom* newAtom);
/// The child of that type and id, with its index among children of the
/// type; 0 when there is none.
QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parent, QTAtomType type, QTAtomID id, int16_t* index);
/// The `index`th child of that type (from 1), with its id; 0 when there is none.
QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parent, QTAtomType type, int16_t index, QTAtomID* id);
int16_t QTCountChildrenOfType(QTAtomContainer container, QTAtom parent, QTAtomType type);
/// A leaf atom's data where it lies in the container (valid until the
/// container changes); paramErr for a parent atom or an unknown offset.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, int32_t* dataSize, Ptr* atomData);

/// Preferences: one atom container per type, kept for the user in
/// $XDG_CONFIG_HOME/movietoolbox/preferences (~/.config when unset).
/// Get gives a new container the caller disposes; fnfErr when the type was
/// never set. Set stores a copy of the container.
OSErr GetQuickTimePreference(OSType preferenceType, QTAtomContainer* preferenceAtom);
OSErr SetQuickTimePreference(OSType preferenceType, QTAtomContainer preferenceAtom);

}  // extern "C"
