// The character entity references of HTML 4.01 plus `apos`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace strcore {

struct EntityRow {
    char16_t unit;
    const char* name;
};

// 253 rows in ascending order of unit; no unit appears twice.
std::span<const EntityRow> EntityTable();

// Name of the entity for a unit, or null when the table has none.
const char* EntityNameFor(char16_t unit);

// Unit of the entity with exactly this (case-sensitive) name, or 0.
char16_t EntityUnitFor(std::u16string_view name);

}  // namespace strcore
