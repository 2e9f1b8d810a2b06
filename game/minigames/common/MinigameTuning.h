#pragma once
// Tuning values a minigame reads from its scene's variables by name: one reader, one wording
// of what is wrong with a value.

#include "framework/core/DataText.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cmath>
#include <functional>
#include <locale>
#include <sstream>
#include <string>

namespace Brio {

// The variable's text by name; empty when the scene lacks it.
using TuningVariables = std::function<std::string(const std::string&)>;

// Reads the whole text of the variable as a finite number; false with the reason otherwise.
template <class T>
bool ReadTuningValue(const TuningVariables& variable, const std::string& name, T& out, std::string& error)
{
    const std::string text = variable(name);
    if (text.empty()) {
        error = "the scene variable " + name + " is missing";
        return false;
    }
    if (!boost::conversion::try_lexical_convert(text, out) || !std::isfinite(static_cast<double>(out))) {
        error = "the scene variable " + name + " is not a number: '" + DataText(text) + "'";
        return false;
    }
    return true;
}

// ok, or false with the rule the value breaks ("above 0", "4 to 7"...).
inline bool CheckTuning(bool ok, const std::string& name, const char* rule, std::string& error)
{
    if (!ok)
        error = "the scene variable " + name + " must be " + rule;
    return ok;
}

// ok when low <= value <= high, or false with the value and the range ("0.01 to 60 seconds").
template <class T>
bool CheckTuningRange(T value, T low, T high, const std::string& name, const char* unit, std::string& error)
{
    if (value >= low && value <= high)
        return true;
    const auto text = [](T number) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << number;
        return out.str();
    };
    error = "the scene variable " + name + " is " + text(value) + "; it must be " + text(low) + " to " + text(high);
    if (*unit)
        error += std::string(" ") + unit;
    return false;
}

} // namespace Brio
