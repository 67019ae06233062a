// User data: an ordered list of typed items, indexed per type from 1, as
// the file's 'udta' children are. Items are kept byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movietoolbox/types.h"

namespace mtb {

struct UserDataItem {
    OSType type = 0;
    std::vector<uint8_t> data;
};

class UserData {
public:
    const std::vector<UserDataItem>& items() const { return items_; }
    bool empty() const { return items_.empty(); }

    size_t Count(OSType type) const;
    /// The `index`th item (from 1) of `type`; nullptr when there is none.
    const UserDataItem* Find(OSType type, size_t index) const;
    void Add(OSType type, std::vector<uint8_t> data);
    /// Replaces the bytes of an existing item; false when there is none.
    bool Replace(OSType type, size_t index, std::vector<uint8_t> data);
    /// false when there is no such item.
    bool Remove(OSType type, size_t index);
    /// The first type after `previous` in item order (0: from the start);
    /// 0 at the end.
    OSType NextType(OSType previous) const;

private:
    std::vector<UserDataItem> items_;
};

}  // namespace mtb
