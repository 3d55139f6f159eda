#pragma once

#include <string>
#include <vector>

// The registry as a per-user INI store, in place of the registry calls:
// "<user configuration folder>/Tovrel/registry.ini" (the folder of
// XDG_CONFIG_HOME, else ~/.config; every call fails without one). Key paths
// use "\" (or "/") between names; names of keys and values are compared
// without regard to case, as the registry does. Texts are UTF-8. A value name
// "" is the key's default value. Calls from several threads are serialised.
namespace winapi {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// Full path of the store file.
std::string RegistryStorePath();

// Creates the key and every missing key above it; false when the store cannot
// be written or the path names no key.
bool RegCreateKey(RegistryRoot root, const std::string &path);
bool RegKeyExists(RegistryRoot root, const std::string &path);
// Sets a text value of an existing key; false when the key is missing.
bool RegSetString(RegistryRoot root, const std::string &path, const std::string &name,
                  const std::string &value);
// False when the key or the value is missing.
bool RegQueryString(RegistryRoot root, const std::string &path, const std::string &name, std::string &value);
// Names of the sub keys directly below the key (as stored, lower case).
std::vector<std::string> RegSubKeys(RegistryRoot root, const std::string &path);
// Deletes a key with its values; refused (false) when it is missing or has sub keys.
bool RegDeleteKey(RegistryRoot root, const std::string &path);

} // namespace winapi
