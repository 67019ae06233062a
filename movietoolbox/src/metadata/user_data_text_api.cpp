// AddUserDataText, GetUserDataText and RemoveUserDataText over the user
// data items.
#include "movietoolbox/user_data_text.h"

#include <cstring>

#include "api/engine.h"
#include "metadata/international_text.h"

using namespace mtb;

namespace {

UserDataObject* LookupText(::UserData data) {
    auto obj = handles::Find<UserDataObject>(data, handles::Kind::UserData);
    return obj ? obj.get() : nullptr;
}

OSErr Done(OSErr err) {
    SetError(err);
    return err;
}

void MarkChanged(UserDataObject* u) {
    if (u->owner) u->owner->MarkChanged();
}

}  // namespace

extern "C" {

OSErr AddUserDataText(::UserData data, Handle text, OSType udType, int32_t index, int16_t itlRegionTag) {
    UserDataObject* u = LookupText(data);
    if (!u || !IsLiveHandle(text) || index < 1) return Done(paramErr);
    const size_t count = u->data->Count(udType);
    if (size_t(index) > count + 1) return Done(paramErr);
    const Size size = GetHandleSize(text);
    if (size > 0xffff) return Done(paramErr);
    const TextEntry entry{uint16_t(itlRegionTag), std::string(*text, size_t(size))};
    if (size_t(index) == count + 1) {
        u->data->Add(udType, BuildTextEntries({entry}));
    } else {
        std::vector<TextEntry> entries = ParseTextEntries(u->data->Find(udType, size_t(index))->data);
        bool replaced = false;
        for (auto& e : entries)
            if (e.language == entry.language) e = entry, replaced = true;
        if (!replaced) entries.push_back(entry);
        u->data->Replace(udType, size_t(index), BuildTextEntries(entries));
    }
    MarkChanged(u);
    return Done(noErr);
}

OSErr GetUserDataText(::UserData data, Handle text, OSType udType, int32_t index, int16_t itlRegionTag) {
    UserDataObject* u = LookupText(data);
    if (!u || !IsLiveHandle(text)) return Done(paramErr);
    const UserDataItem* item = u->data->Find(udType, index < 1 ? 1 : size_t(index));
    if (!item) return Done(userDataItemNotFound);
    const auto found = TextOf(ParseTextEntries(item->data), uint16_t(itlRegionTag));
    if (!found) return Done(userDataItemNotFound);
    SetHandleSize(text, Size(found->size()));
    if (OSErr e = MemError()) return Done(e);
    if (!found->empty()) std::memcpy(*text, found->data(), found->size());
    return Done(noErr);
}

OSErr RemoveUserDataText(::UserData data, OSType udType, int32_t index, int16_t itlRegionTag) {
    UserDataObject* u = LookupText(data);
    if (!u) return Done(paramErr);
    const size_t n = index < 1 ? 1 : size_t(index);
    const UserDataItem* item = u->data->Find(udType, n);
    if (!item) return Done(userDataItemNotFound);
    std::vector<TextEntry> entries = ParseTextEntries(item->data);
    const size_t before = entries.size();
    std::erase_if(entries, [&](const TextEntry& e) { return e.language == uint16_t(itlRegionTag); });
    if (entries.size() == before) return Done(userDataItemNotFound);
    if (entries.empty()) u->data->Remove(udType, n);
    else u->data->Replace(udType, n, BuildTextEntries(entries));
    MarkChanged(u);
    return Done(noErr);
}

}  // extern "C"
