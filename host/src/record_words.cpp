// Where the object record keeps its magic and reference count.
#include "record_words.h"

#include "rbhost/runtime.h"

namespace rbhost {

RecordWordPlaces RecordWordPlacesFor(double hostVersion) {
    if (hostVersion < 5.0) return {0, 1};
    if (hostVersion < 5.4) return {4, 0};
    return {3, 0};
}

const RecordWordPlaces& ProcessRecordWordPlaces() {
    static const RecordWordPlaces places = [] {
        try {
            return RecordWordPlacesFor(Runtime::current().options().hostVersion);
        } catch (...) {
            return RecordWordPlacesFor(Options{}.hostVersion);
        }
    }();
    return places;
}

}  // namespace rbhost
