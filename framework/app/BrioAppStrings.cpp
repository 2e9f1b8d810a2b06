// The application's string tables: read from properties files, kept per file, and looked up by id.

#include "framework/app/BrioAppBase.h"

#include "framework/core/LookupObserver.h"
#include "framework/core/StringUtils.h"
#include "framework/files/PropertiesParser.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace Brio {

bool BrioAppBase::LoadProperties(const std::string& path, bool required)
{
    if (const auto read = mReadTables.find(path); read != mReadTables.end()) {
        ApplyStringTable(read->second);
        return true;
    }
    std::vector<std::pair<std::string, std::wstring>> rows;
    PropertiesParser parser(this);
    mTableRows = &rows;
    bool ok = false;
    try {
        ok = parser.ParsePropertiesFile(path);
    } catch (...) {
        mTableRows = nullptr;
        ForgetCurrentStringTables();
        throw;
    }
    mTableRows = nullptr;
    if (ok) {
        AddStringTable(path, std::move(rows));
        return true;
    }
    // What the damaged table set before its error stays set.
    if (!rows.empty())
        ForgetCurrentStringTables();
    // An optional table may be absent; one that is there and damaged is said either way.
    // A reading stopped because the program is ending has nothing to say.
    if ((required || !parser.IsMissing()) && !IsStopRequested())
        std::fprintf(stderr, "%s. The texts not read from it show their ids.\n", parser.GetErrorText().c_str());
    return !required;
}

void BrioAppBase::AddStringTable(const std::string& path, std::vector<std::pair<std::string, std::wstring>> rows)
{
    // Kept by id, each id with the text it ended with.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto kept = rows.begin();
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        const auto next = std::next(row);
        if (next != rows.end() && next->first == row->first)
            continue;
        if (kept != row)
            *kept = std::move(*row);
        ++kept;
    }
    rows.erase(kept, rows.end());
    StringTable& table = mReadTables[path];
    table.rows = std::move(rows);
    const auto sharesAnId = [](const StringTable& a, const StringTable& b) {
        auto x = a.rows.begin();
        auto y = b.rows.begin();
        while (x != a.rows.end() && y != b.rows.end()) {
            if (x->first < y->first)
                ++x;
            else if (y->first < x->first)
                ++y;
            else
                return true;
        }
        return false;
    };
    for (auto& [otherPath, other] : mReadTables) {
        if (&other == &table || !sharesAnId(table, other))
            continue;
        table.sharing.push_back(&other);
        other.sharing.push_back(&table);
        // Its texts of the shared ids were just replaced.
        other.current = false;
    }
    table.current = true;
}

void BrioAppBase::ApplyStringTable(StringTable& table)
{
    // Nothing has set any of its ids since it was set: the strings hold its texts.
    if (table.current)
        return;
    // The rows are in id order: an id is mostly the entry after the one before it.
    auto at = mStrings.end();
    for (const auto& [id, text] : table.rows) {
        if (at != mStrings.end())
            ++at;
        if (at == mStrings.end() || at->first != id) {
            at = mStrings.lower_bound(id);
            if (at == mStrings.end() || at->first != id) {
                at = mStrings.emplace_hint(at, id, text);
                continue;
            }
        }
        at->second = text;
    }
    table.current = true;
    for (StringTable* other : table.sharing)
        other->current = false;
}

void BrioAppBase::ForgetCurrentStringTables()
{
    for (auto& [path, table] : mReadTables)
        table.current = false;
}

void BrioAppBase::SetString(const std::string& id, const std::wstring& text)
{
    mStrings[id] = text;
    if (mTableRows != nullptr)
        mTableRows->emplace_back(id, text);
    else
        ForgetCurrentStringTables();
}

bool BrioAppBase::LookupString(const std::string& id, std::wstring& out) const
{
    if (id.empty())
        return false;
    const auto found = mStrings.find(id);
    if (found == mStrings.end()) {
        ReportFailedLookup(LookupKind::String, id);
        out = StringToWString(id);
        return false;
    }
    out = found->second;
    return true;
}

std::wstring BrioAppBase::GetString(const std::string& id) const
{
    std::wstring text;
    LookupString(id, text);
    return text;
}

std::wstring BrioAppBase::GetString(const std::string& id, const std::string& def) const
{
    std::wstring text;
    if (!LookupString(id, text))
        return StringToWString(def);
    return text;
}

} // namespace Brio
