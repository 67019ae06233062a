// The metadata store's file forms: the 'mdta' items in a 'meta' atom
// ('hdlr' mdta, 'keys', 'ilst') beside the movie's or track's other atoms,
// the '©' international text items of its user data, and the iTunes-style
// list in a user data 'meta' item ('hdlr' mdir, 'ilst').
#pragma once
#include <vector>

#include "metadata/metadata_store.h"
#include "model/movie.h"

namespace mtb {

/// Adds the items found in `extra` and `userData` (keyed items may also
/// sit in a user data 'meta' item) to `store`. Damaged
/// atoms give what could be read; 'meta' atoms of other handlers are not
/// items and stay where they are.
void LoadMetaData(const std::vector<OpaqueAtom>& extra, const UserData& userData, MetaDataStore* store);

/// Writes the store back over what LoadMetaData reads: the mdta 'meta'
/// atom, the '©' text items (one per key, a text per language) and the
/// iTunes 'meta' item, each left out when the store has no such items.
void SaveMetaData(const MetaDataStore& store, std::vector<OpaqueAtom>* extra, UserData* userData);

}  // namespace mtb
