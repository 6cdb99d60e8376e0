// A run of Make List held at a chosen point: the seam that MakeList and the run's
// controller take, with what the test does at each call.
#pragma once

#include "MakeListCommand.h"
#include "TestSupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sorvale::test {

class HeldRun final : public desktop::RunProgress {
public:
    // Called with the call's number, from 1, of each kind.
    std::function<void(int call)> OnReading;
    std::function<void(int call)> OnWriting;
    int ReadingCalls = 0;
    int WritingCalls = 0;
    std::uint64_t LastRead = 0, LastSize = 0;

    void Reading(std::uint64_t read, std::uint64_t size) override {
        LastRead = read;
        LastSize = size;
        ++ReadingCalls;
        if (OnReading)
            OnReading(ReadingCalls);
    }
    void Writing() override {
        ++WritingCalls;
        if (OnWriting)
            OnWriting(WritingCalls);
    }
};

// An item data file whose read takes `steps` progress calls and more: C-Grade filler, then
// one D-Grade item, "last", whose list is "last\r\n".
inline std::string LongItemData(int steps = 1) {
    std::string data;
    while (data.size() < steps * kProgressStep + 4096)
        data += "[filler item with a longish name]\tcrystal_type=c\r\n";
    return data + "[last]\tcrystal_type=d\r\n";
}

// An item data file whose list is long enough for its write to take a progress call and
// more: D-Grade items of long names, then "last", which stands first in the list.
inline std::string LongListItemData() {
    std::string data;
    while (data.size() < 2 * kProgressStep + 4096)
        data += "[an item whose name is long enough to make a long list]\tcrystal_type=d\r\n";
    return data + "[last]\tcrystal_type=d\r\n";
}

} // namespace sorvale::test
