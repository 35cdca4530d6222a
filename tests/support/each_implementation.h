// What the tests of the reader's and the printer's implementations share:
// a suite run once for each implementation on a list (its `name` and its
// `needs`), skipped with a word where this processor cannot run it, and
// the widest on the list that this processor runs, worked out as the tests
// expect it rather than as the code under test chooses.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "system/processor.h"

template <class Implementation>
class EachImplementation : public testing::TestWithParam<const Implementation*> {
protected:
    void SetUp() override
    {
        const Implementation* const i = this->GetParam();
        if (!common::system::processor_runs(i->needs))
            GTEST_SKIP() << "this processor does not run the " << i->name << " implementation";
    }
};

// A test's name for the implementation it runs with.
template <class Implementation>
std::string implementation_name(const testing::TestParamInfo<const Implementation*>& info)
{
    return info.param->name;
}

// The last of `list` that this processor runs, or nullptr.
template <class Implementation, unsigned long N>
const Implementation* widest_runnable(const Implementation* const (&list)[N])
{
    const Implementation* widest = nullptr;
    for (const Implementation* i : list)
        if (common::system::processor_runs(i->needs))
            widest = i;
    return widest;
}
