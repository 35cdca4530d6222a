// One conversion over a buffer: white space skipped, then the number read
// over exactly the bytes that scanf reads (numbers/grammar.h), and
// converted where it stands.
#include "exactscan.h"

#include <type_traits>

#include "bytes/white_space.h"
#include "errno_kept.h"
#include "numbers/decimal.h"
#include "numbers/grammar.h"
#include "numbers/tokens.h"

using namespace exactscan;

namespace {

using numbers::Conversion;

// The conversion of `kind` at first: where it ends and what it comes to,
// its value in *out where it stores one.
template <typename Value>
exactscan_result convert(const char* first, const char* last, bool at_end, Conversion kind, Value* out)
{
    const char* p = first;
    while (p < last && bytes::is_space(static_cast<unsigned char>(*p)))
        ++p;
    if (p == last)
        return at_end ? exactscan_result{last, EXACTSCAN_END} : exactscan_result{first, EXACTSCAN_NEED_MORE};
    if constexpr (std::is_same_v<Value, float>) {
        // A plain decimal that white space ends within the bytes is all
        // that "%f" takes there: converted where it stands.
        numbers::PlainDecimal d;
        if (numbers::plain_token(p, last, &d)) {
            *out = numbers::to_float(d);
            return {d.end, EXACTSCAN_STORED};
        }
    }
    numbers::NumberGrammar number(kind);
    number.feed(p, last);
    if (!number.done()) {
        if (!at_end)
            return {first, EXACTSCAN_NEED_MORE};
        number.end_of_input();
    }
    const char* const end = p + number.taken();
    if constexpr (std::is_same_v<Value, long>)
        return {end, numbers::long_of(number, p, out)};
    else
        return {end, numbers::float_of(number, p, out)};
}

} // namespace

extern "C" exactscan_result exactscan_float(const char* first, const char* last, int at_end, float* out)
{
    exactscan::ErrnoKept kept;
    return convert(first, last, at_end != 0, Conversion::Float, out);
}

extern "C" exactscan_result exactscan_long(const char* first, const char* last, int at_end, long* out)
{
    exactscan::ErrnoKept kept;
    return convert(first, last, at_end != 0, Conversion::Int, out);
}
