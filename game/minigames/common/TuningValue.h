#pragma once
// The minigames' tuning values, read from their scene variables by name: a value that is
// missing or not a finite number, or one outside its rule, is refused with a message naming it.

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cmath>
#include <functional>
#include <string>

namespace Brio {

// The number of the variable's text; false, with the error, for a missing variable or a text
// that is not a finite number.
template <class T>
bool ReadTuningValue(const std::function<std::string(const std::string&)>& variable, const std::string& name, T& out,
                     std::string& error)
{
    const std::string text = variable(name);
    if (text.empty()) {
        error = "the scene variable " + name + " is missing";
        return false;
    }
    if (!boost::conversion::try_lexical_convert(text, out) || !std::isfinite(static_cast<double>(out))) {
        error = "the scene variable " + name + " is not a number: '" + text + "'";
        return false;
    }
    return true;
}

// ok, else false with the error that the variable must follow the rule.
inline bool CheckTuning(bool ok, const std::string& name, const char* rule, std::string& error)
{
    if (!ok)
        error = "the scene variable " + name + " must be " + rule;
    return ok;
}

} // namespace Brio
