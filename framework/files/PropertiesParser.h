#pragma once

// Reads one localized string table into the application's string table. Two layouts: a
// spreadsheet workbook (Workbook > Worksheet > Table > Row > Cell > Data, the first cell of a
// row the id, the second the text) and a data root (Dataroot > Row > Id, String). The file is
// UTF-8; attributes are not read; element names compare case-sensitively.

#include <cstddef>
#include <memory>
#include <string>

namespace Brio {

class AppHooks;
class XMLElement;
class XMLParser;

class PropertiesParser {
public:
    explicit PropertiesParser(AppHooks* app);
    virtual ~PropertiesParser();
    PropertiesParser(const PropertiesParser&) = delete;
    PropertiesParser& operator=(const PropertiesParser&) = delete;

    // True when no error was recorded; rows read before an error stay stored.
    bool ParsePropertiesFile(const std::string& path);
    // The same for a table held in memory; name stands for its file in messages.
    bool ParsePropertiesData(const std::string& name, const void* bytes, std::size_t size);
    // The first error, with its line and file.
    const std::string& GetErrorText() const { return mError; }
    bool HasFailed() const { return mHasFailed; }
    // The file could not be opened (as against read and found damaged).
    bool IsMissing() const { return mMissing; }

protected:
    // Records the first error only.
    void Fail(const std::string& text);

private:
    // Forgets the outcome of an earlier read.
    void Restart();
    bool DoParse();
    // Each level reads up to its end tag; false on an error or the end of the input.
    bool ParseWorkbook();
    bool ParseWorksheet();
    bool ParseTable();
    bool ParseRow(std::wstring& id, std::wstring& text);
    bool ParseCell(std::wstring& text);
    bool ParseDataroot();
    bool ParseDatarootEntry();
    // The text of the element of that name, up to its end tag.
    bool ReadText(std::wstring& text, const char* name);
    // True when the end tag is the element's; otherwise records the mismatch.
    bool EndOf(const XMLElement& end, const char* name);
    bool SkipToEndTag(const std::string& name);
    // True, with the error recorded, when the program is ending.
    bool Stopped();
    // Reads the next item into element; false at the end of the input or on a reader error.
    bool Next(XMLElement& element);
    void Store(const std::wstring& id, const std::wstring& text);

    AppHooks* mApp;
    std::unique_ptr<XMLParser> mReader;
    std::string mError;
    bool mHasFailed = false;
    bool mMissing = false;
    unsigned mItems = 0;  // items read
};

} // namespace Brio
