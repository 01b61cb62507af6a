/*
 * Keeps integer, string and path settings in one INI file in a per-user folder, where each section
 * is a group and each name a key inside it. The constructor picks and creates the folder and opens
 * the file. Each getter builds a "/section/name" key and falls back when the key is absent, and
 * each setter flushes after writing.
 */
#include "backends/wx/WxSettings.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>

#include "backends/wx/SystemText.h"

namespace qen {

namespace {

// An empty variable counts as unset. QEN_CONFIG_HOME names the folder itself, while
// XDG_CONFIG_HOME and the home folder both get "Harrowmint" appended.
wxString SettingsFolder() {
    if (const char* over = std::getenv("QEN_CONFIG_HOME"); over && *over) return wxString::FromUTF8(over);
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return wxString::FromUTF8(xdg) + "/Harrowmint";
    return wxGetHomeDir() + "/.config/Harrowmint";
}

// Section "View" and name "Zoom" give "/View/Zoom"; the leading slash keeps the key independent of
// the config's current group.
wxString KeyOf(const std::string& section, const std::string& name) {
    return "/" + ToWx(section) + "/" + ToWx(name);
}

}  // namespace

WxSettings::WxSettings() {
    wxString folder = SettingsFolder();
    // wxPATH_MKDIR_FULL also creates missing parent folders, so a first run under a fresh home
    // still finds a folder for the file.
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    config_ = std::make_unique<wxFileConfig>("Qen Runtime", "Harrowmint", folder + "/Qen Runtime.ini",
                                             wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

WxSettings::~WxSettings() = default;

int WxSettings::GetInt(const std::string& section, const std::string& name, int fallback) {
    long value = fallback;
    // When the key is missing, Read stores the fallback, so the caller gets it back unchanged.
    config_->Read(KeyOf(section, name), &value, static_cast<long>(fallback));
    return static_cast<int>(value);
}

void WxSettings::SetInt(const std::string& section, const std::string& name, int value) {
    config_->Write(KeyOf(section, name), static_cast<long>(value));
    config_->Flush();
}

std::string WxSettings::GetString(const std::string& section, const std::string& name,
                                  const std::string& fallback) {
    wxString value;
    // An absent key gives the fallback, while a key stored with empty text gives empty text.
    if (!config_->Read(KeyOf(section, name), &value)) return fallback;
    return FromWx(value);
}

Path WxSettings::GetPath(const std::string& section, const std::string& name) {
    wxString value;
    // An absent key gives an empty Path rather than a fallback.
    if (!config_->Read(KeyOf(section, name), &value)) return Path();
    return Path(PathFromWx(value));
}

void WxSettings::SetPath(const std::string& section, const std::string& name, const Path& value) {
    config_->Write(KeyOf(section, name), PathToWx(value.Bytes()));
    config_->Flush();
}

void WxSettings::SetString(const std::string& section, const std::string& name, const std::string& value) {
    config_->Write(KeyOf(section, name), ToWx(value));
    config_->Flush();
}

}  // namespace qen
