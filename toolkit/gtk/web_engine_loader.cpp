/*
 * Loads the web engine module at most once per path in each process and hands out its entry
 * points. The path is the test override if one is set, else the module beside the running program,
 * else the compiled-in build-tree path. Each path's outcome, failure included, is kept in a map.
 * LoadWebEngine passes the current settings to the module's configure function on every call
 * before returning the view maker. PrepareWebEngineView calls prepare only after a load has
 * succeeded.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "toolkit/gtk/web_engine.h"

namespace velk::tk {

namespace {

std::string& module_override() {
  static std::string path;
  return path;
}

std::string module_path() {
  if (!module_override().empty()) return module_override();
  std::error_code error;
  // If the link cannot be read, the parent path is empty, so `beside` is the bare module name,
  // which dlopen looks up on the library search path.
  const auto beside = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / kWebEngineModuleName;
  if (!error && std::filesystem::exists(beside, error)) return beside.string();
#ifdef VELK_WEB_ENGINE_BUILD_PATH
  return VELK_WEB_ENGINE_BUILD_PATH;
#else
  return beside.string();
#endif
}

WebEngineSettings& settings() {
  static WebEngineSettings values;
  return values;
}

}  // namespace

void SetWebEngineModuleForTests(const std::string& path) { module_override() = path; }

void SetWebMemoryLimitForTests(unsigned mb) { settings().memory_limit_mb = mb; }

namespace {

// Each module file is loaded once per process; a failure is remembered
// too, so that every later view shows the same error at no cost.
struct Loaded {
  ConfigureWebEngine configure = nullptr;
  NewWebEngineView entry = nullptr;
  PrepareWebEngine prepare = nullptr;
  std::string error;
};
Loaded& load_module();

}  // namespace

NewWebEngineView LoadWebEngine(std::string& error) {
  Loaded& result = load_module();
  error = result.error;
  if (result.configure) result.configure(settings());
  return result.entry;
}

bool PrepareWebEngineView() {
  std::string error;
  if (!LoadWebEngine(error)) return false;
  // The path is the same as in the call above, so the map returns the cached entry, whose prepare
  // is set whenever entry is.
  load_module().prepare();
  return true;
}

namespace {

Loaded& load_module() {
  static std::map<std::string, Loaded> loaded;
  const std::string path = module_path();
  // try_emplace builds an empty entry only for a new path; `first` decides whether dlopen runs at
  // all.
  auto [it, first] = loaded.try_emplace(path);
  Loaded& result = it->second;
  if (first) {
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      result.configure = reinterpret_cast<ConfigureWebEngine>(dlsym(module, kConfigureWebEngineSymbol));
      result.entry = reinterpret_cast<NewWebEngineView>(dlsym(module, kNewWebEngineViewSymbol));
      result.prepare = reinterpret_cast<PrepareWebEngine>(dlsym(module, kPrepareWebEngineSymbol));
      // All three symbols must resolve or none is kept, so a caller that checks only `entry` never
      // gets half a module.
      if (!result.entry || !result.configure || !result.prepare) {
        result.entry = nullptr;
        result.configure = nullptr;
        result.prepare = nullptr;
        result.error = path + ": not a web engine module of this version";
        dlclose(module);
      }  // else the module stays loaded for the rest of the run
    } else {
      const char* why = dlerror();
      // dlerror can return null, so a generic message naming the path stands in.
      result.error = why ? why : path + ": cannot be loaded";
    }
  }
  return result;
}

}  // namespace

}  // namespace velk::tk
