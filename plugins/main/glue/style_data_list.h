// StyleDataListZPX, the runs of one decoded blob, in run order.
#pragma once
#include <cstddef>
#include <vector>

#include "rbsdk/values.h"

namespace zpxmain {

// Held StyleDataZPX objects; a list gives each back when it goes.
class StyleRuns {
public:
    StyleRuns() = default;
    StyleRuns(const StyleRuns&) = delete;
    StyleRuns& operator=(const StyleRuns&) = delete;
    ~StyleRuns();
    // Takes over the reference to `run`; on exhaustion gives it back.
    void append(HostObject run);
    size_t size() const { return runs_.size(); }

private:
    friend HostObject NewStyleDataList(StyleRuns&& runs);
    std::vector<HostObject> runs_;
};

// A new StyleDataListZPX holding the runs, or nil (and the runs given back)
// when there are none or no list object can be made.
HostObject NewStyleDataList(StyleRuns&& runs);

}  // namespace zpxmain
