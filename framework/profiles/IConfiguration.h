#pragma once
// The settings store.

#include <string>

namespace Brio {

// The settings store: named values of the global profile. Setting a value never writes the
// file; SaveCurrentProfile does.
class IConfiguration {
public:
    virtual ~IConfiguration() = default;

    virtual bool SaveCurrentProfile() = 0;
    virtual void GetString(const std::string& key, std::string& value, const std::string& def) = 0;
    virtual int GetInt(const std::string& key, int& value, int def) = 0;
    virtual bool GetBool(const std::string& key, bool& value, bool def) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
};

} // namespace Brio
