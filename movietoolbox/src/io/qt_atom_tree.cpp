// Parsing and writing QT atom containers.
#include "io/qt_atom_tree.h"

#include "io/byte_reader.h"

namespace mtb {
namespace {

constexpr int kMaxDepth = 32;
constexpr uint64_t kMaxSize = INT32_MAX;

bool ParseAtom(const uint8_t* base, size_t begin, size_t end, int depth, QTAtomNode* node, size_t* next) {
    if (depth > kMaxDepth || end - begin < kQTAtomHeader) return false;
    ByteReader r(base + begin, end - begin);
    const uint32_t size = r.U32();
    node->type = r.U32();
    node->id = r.I32();
    r.U16();
    const uint16_t children = r.U16();
    r.U32();
    if (size < kQTAtomHeader || size > end - begin) return false;
    node->offset = uint32_t(begin);
    *next = begin + size;
    const size_t payload = begin + kQTAtomHeader;
    if (children == 0) {
        node->data.assign(base + payload, base + begin + size);
        return true;
    }
    size_t at = payload;
    for (uint16_t i = 0; i < children; ++i) {
        QTAtomNode child;
        size_t after = 0;
        if (!ParseAtom(base, at, begin + size, depth + 1, &child, &after)) return false;
        node->children.push_back(std::move(child));
        at = after;
    }
    return true;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void WriteAtom(QTAtomNode& node, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    node.offset = uint32_t(start);
    Put32(out, 0);
    Put32(out, node.type);
    Put32(out, uint32_t(node.id));
    out.insert(out.end(), {0, 0, uint8_t(node.children.size() >> 8), uint8_t(node.children.size())});
    Put32(out, 0);
    if (node.children.empty()) out.insert(out.end(), node.data.begin(), node.data.end());
    for (auto& c : node.children) WriteAtom(c, out);
    const uint32_t size = uint32_t(out.size() - start);
    for (int i = 0; i < 4; ++i) out[start + size_t(i)] = uint8_t(size >> (24 - 8 * i));
}

}  // namespace

bool ParseQTAtomContainer(const uint8_t* bytes, size_t size, QTAtomNode* root) {
    *root = {};
    if (!bytes || size < kQTAtomContainerHeader + kQTAtomHeader || size > kMaxSize) return false;
    size_t next = 0;
    return ParseAtom(bytes, kQTAtomContainerHeader, size, 0, root, &next) && root->type == FourCC("sean");
}

std::vector<uint8_t> SerializeQTAtomContainer(QTAtomNode& root) {
    std::vector<uint8_t> out(kQTAtomContainerHeader, 0);
    WriteAtom(root, out);
    return out;
}

QTAtomNode* FindQTAtom(QTAtomNode& root, int32_t offset) {
    if (offset == 0 || uint32_t(offset) == root.offset) return &root;
    for (auto& c : root.children)
        if (QTAtomNode* found = FindQTAtom(c, offset)) return found;
    return nullptr;
}

}  // namespace mtb
