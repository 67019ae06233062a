// User data items.
#include "model/user_data.h"

#include <algorithm>

namespace mtb {

size_t UserData::Count(OSType type) const {
    return size_t(std::count_if(items_.begin(), items_.end(), [type](const auto& i) { return i.type == type; }));
}

const UserDataItem* UserData::Find(OSType type, size_t index) const {
    for (const auto& item : items_)
        if (item.type == type && --index == 0) return &item;
    return nullptr;
}

void UserData::Add(OSType type, std::vector<uint8_t> data) { items_.push_back({type, std::move(data)}); }

bool UserData::Replace(OSType type, size_t index, std::vector<uint8_t> data) {
    for (auto& item : items_)
        if (item.type == type && --index == 0) {
            item.data = std::move(data);
            return true;
        }
    return false;
}

bool UserData::Remove(OSType type, size_t index) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->type == type && --index == 0) {
            items_.erase(it);
            return true;
        }
    return false;
}

OSType UserData::NextType(OSType previous) const {
    // Types in the order they first appear.
    std::vector<OSType> order;
    for (const auto& item : items_)
        if (std::find(order.begin(), order.end(), item.type) == order.end()) order.push_back(item.type);
    if (previous == 0) return order.empty() ? 0 : order.front();
    auto it = std::find(order.begin(), order.end(), previous);
    return it == order.end() || it + 1 == order.end() ? 0 : *(it + 1);
}

}  // namespace mtb
