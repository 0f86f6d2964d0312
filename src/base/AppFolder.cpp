/*
 * Locates files relative to the running executable. Each filesystem query takes an error_code, so
 * one that fails counts as "not there" and the next choice is used instead of an exception being
 * thrown.
 */
#include "base/AppFolder.h"

#include <filesystem>
#include <system_error>

namespace pz {
namespace fs = std::filesystem;

std::string ApplicationFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable link the current directory stands in, and the result is empty if that fails
  // too.
  if (ec) return fs::current_path(ec).string();
  return exe.parent_path().string();
}

std::string BesideApplication(const std::string& appFolder, const std::string& relative) {
  std::error_code ec;
  fs::path own = fs::path(appFolder) / relative;
  if (fs::exists(own, ec)) return own.string();
  fs::path shared = fs::path(appFolder) / ".." / "share" / "pz" / relative;
  // Folds the ".." in the text only: /opt/bin/../share/pz/a becomes /opt/share/pz/a.
  if (fs::exists(shared, ec)) return shared.lexically_normal().string();
  return own.string();
}

bool InstalledApplication(const std::string& appFolder) {
  std::error_code ec;
  return !fs::exists(fs::path(appFolder) / "Help", ec) && fs::is_directory(fs::path(appFolder) / ".." / "share" / "pz", ec);
}

std::string ResolveProgramName(const std::string& name, const std::string& appFolder) {
  std::error_code ec;
  fs::path given(name);
  if (name.empty() || given.has_parent_path() || fs::exists(given, ec)) return name;
  std::string beside = BesideApplication(appFolder, name);
  return fs::exists(beside, ec) ? beside : name;
}

}  // namespace pz
