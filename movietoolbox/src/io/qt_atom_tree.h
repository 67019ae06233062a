// QT atom containers as a tree: a 12-byte container header (ten reserved
// bytes, a lock count), then the root atom 'sean' id 1; every atom has a
// 20-byte header (size, type, id, reserved, child count, reserved) and
// either data or children. Parsing checks every size against its parent,
// so a damaged container is refused, never followed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movietoolbox/types.h"

namespace mtb {

struct QTAtomNode {
    OSType type = 0;
    int32_t id = 0;
    std::vector<uint8_t> data;
    std::vector<QTAtomNode> children;
    uint32_t offset = 0;  // where its header lies in the container bytes

    bool IsLeaf() const { return children.empty() && !data.empty(); }
};

constexpr uint32_t kQTAtomContainerHeader = 12;
constexpr uint32_t kQTAtomHeader = 20;

/// The root atom of a container's bytes; false when they are damaged.
bool ParseQTAtomContainer(const uint8_t* bytes, size_t size, QTAtomNode* root);
/// The container's bytes, setting every node's offset.
std::vector<uint8_t> SerializeQTAtomContainer(QTAtomNode& root);
/// The node whose header lies at `offset` (0 names the root); nullptr when none.
QTAtomNode* FindQTAtom(QTAtomNode& root, int32_t offset);

}  // namespace mtb
