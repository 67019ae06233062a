// Preferences: atom containers by type, kept in one file of the user's
// configuration folder, itself an atom container whose root holds one leaf
// per preference type (id 1) with that preference's container bytes. The
// file is read on every call and written whole (temporary name, rename), so
// other processes see each change.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "api/engine.h"
#include "api/preference_store.h"
#include "io/data_sink.h"
#include "io/qt_atom_tree.h"
#include "movietoolbox/atoms.h"

namespace mtb {
namespace {

namespace fs = std::filesystem;

std::string PreferencesPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = config && *config ? fs::path(config) : home && *home ? fs::path(home) / ".config" : fs::path();
    return base.empty() ? std::string() : (base / "movietoolbox" / "preferences").string();
}

// Every stored preference; an absent or damaged file holds none.
QTAtomNode LoadAll() {
    QTAtomNode root;
    const std::string path = PreferencesPath();
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    if (path.empty() || !ParseQTAtomContainer(bytes.data(), bytes.size(), &root)) {
        root = {};
        root.type = FourCC("sean");
        root.id = 1;
    }
    return root;
}

}  // namespace

OSErr LoadPreference(OSType type, std::vector<uint8_t>* container) {
    QTAtomNode all = LoadAll();
    for (const auto& c : all.children)
        if (c.type == type && c.id == 1) {
            QTAtomNode check;
            if (!ParseQTAtomContainer(c.data.data(), c.data.size(), &check)) return fnfErr;
            *container = c.data;
            return noErr;
        }
    return fnfErr;
}

OSErr StorePreference(OSType type, const std::vector<uint8_t>& container) {
    const std::string path = PreferencesPath();
    if (path.empty()) return fnfErr;
    // The file holds the system's access keys: only its owner reads it.
    std::error_code ec;
    const fs::path dir = fs::path(path).parent_path();
    if (fs::create_directories(dir, ec)) fs::permissions(dir, fs::perms::owner_all, ec);
    if (ec) return permErr;
    QTAtomNode all = LoadAll();
    auto it = std::find_if(all.children.begin(), all.children.end(),
                           [&](const QTAtomNode& c) { return c.type == type && c.id == 1; });
    if (it == all.children.end()) {
        all.children.push_back({});
        it = all.children.end() - 1;
        it->type = type;
        it->id = 1;
    }
    it->data = container;
    const std::vector<uint8_t> bytes = SerializeQTAtomContainer(all);
    OSErr err = noErr;
    auto sink = CreateFileSink(path, &err, FileAccess::kPrivate);
    if (!sink) return err;
    if (OSErr e = sink->Write(bytes.data(), bytes.size())) return e;
    return sink->Commit();
}

}  // namespace mtb

using namespace mtb;

extern "C" {

OSErr GetQuickTimePreference(OSType preferenceType, QTAtomContainer* preferenceAtom) {
    if (preferenceAtom) *preferenceAtom = nullptr;
    std::vector<uint8_t> bytes;
    OSErr err = !preferenceAtom ? OSErr(paramErr) : LoadPreference(preferenceType, &bytes);
    if (!err) err = PtrToHand(bytes.data(), preferenceAtom, Size(bytes.size()));
    SetError(err);
    return err;
}

OSErr SetQuickTimePreference(OSType preferenceType, QTAtomContainer preferenceAtom) {
    QTAtomNode check;
    OSErr err = !IsLiveHandle(preferenceAtom) ? nilHandleErr : noErr;
    const auto* bytes = err ? nullptr : reinterpret_cast<const uint8_t*>(*preferenceAtom);
    const size_t size = err ? 0 : size_t(GetHandleSize(preferenceAtom));
    if (!err && !ParseQTAtomContainer(bytes, size, &check)) err = paramErr;
    if (!err) err = StorePreference(preferenceType, std::vector<uint8_t>(bytes, bytes + size));
    SetError(err);
    return err;
}

}  // extern "C"
