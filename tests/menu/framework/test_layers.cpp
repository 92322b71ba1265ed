// The layers of the menu framework: every file of menu/framework and menu/parent belongs to one
// layer of the table that menu/framework/CMakeLists.txt writes (TL_MENU_LAYER_TABLE), includes
// headers of its own layer and of the layers below only, and no include cycle joins two of them
// (a file and its header counted as one).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One unit: a file and its header, named by folder and name without extension
// ("menu/framework/keyword").
struct t_unit {
  int layer = -1;
  std::set<std::string> includes;  // units named by its #include "..." lines
  std::vector<std::string> files;
};

struct t_layers {
  std::vector<std::string> names;     // bottom first
  std::map<std::string, int> layerOf;  // unit -> index into names
};

// "layer: unit unit ..." per line, bottom first.
t_layers readTable(std::istream& in) {
  t_layers t;
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    t.names.push_back(line.substr(0, colon));
    std::istringstream words(line.substr(colon + 1));
    std::string unit;
    while (words >> unit) t.layerOf[unit] = static_cast<int>(t.names.size()) - 1;
  }
  return t;
}

// The units of FOLDERS below ROOT with their includes of each other. An include names a unit
// by the header's file name; it is looked up in the including file's folder first.
std::map<std::string, t_unit> readUnits(const fs::path& root, const std::vector<std::string>& folders) {
  std::map<std::string, t_unit> units;
  std::map<std::string, std::vector<std::string>> byName;  // header name -> units
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string unit = folder + "/" + entry.path().stem().string();
      units[unit].files.push_back(entry.path().string());
      if (ext == ".h") byName[entry.path().filename().string()].push_back(unit);
    }
  }
  static const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
  for (auto& [unit, u] : units) {
    const std::string folder = unit.substr(0, unit.rfind('/'));
    for (const std::string& file : u.files) {
      std::ifstream in(file);
      std::string line;
      std::smatch m;
      while (std::getline(in, line)) {
        if (!std::regex_search(line, m, include)) continue;
        const std::string name = fs::path(m[1].str()).filename().string();
        auto it = byName.find(name);
        if (it == byName.end()) continue;  // not a header of these folders
        std::string target = it->second.front();
        for (const std::string& t : it->second)
          if (t.substr(0, t.rfind('/')) == folder) target = t;
        if (target != unit) u.includes.insert(target);
      }
    }
  }
  return units;
}

// Complaints about the units against the table: a unit of no layer, an include of a higher
// layer, and every include cycle (strongly connected units, as one line each).
std::vector<std::string> check(std::map<std::string, t_unit>& units, const t_layers& table) {
  std::vector<std::string> out;
  for (auto& [name, u] : units) {
    auto it = table.layerOf.find(name);
    if (it == table.layerOf.end())
      out.push_back(name + " belongs to no layer");
    else
      u.layer = it->second;
  }
  for (const auto& [name, u] : units)
    for (const std::string& inc : u.includes) {
      const t_unit& v = units.at(inc);
      if (u.layer >= 0 && v.layer > u.layer)
        out.push_back(name + " (" + table.names[u.layer] + ") includes " + inc + " (" + table.names[v.layer] + ")");
    }
  // Tarjan's strongly connected components.
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  int counter = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& n) {
    index[n] = low[n] = counter++;
    stack.push_back(n);
    onStack.insert(n);
    for (const std::string& w : units.at(n).includes) {
      if (!index.count(w)) {
        visit(w);
        low[n] = std::min(low[n], low[w]);
      } else if (onStack.count(w)) {
        low[n] = std::min(low[n], index[w]);
      }
    }
    if (low[n] != index[n]) return;
    std::vector<std::string> component;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.push_back(w);
    } while (w != n);
    if (component.size() < 2) return;
    std::sort(component.begin(), component.end());
    std::string text = "include cycle:";
    for (const std::string& c : component) text += " " + c;
    out.push_back(text);
  };
  for (const auto& [name, u] : units)
    if (!index.count(name)) visit(name);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

const std::vector<std::string> kFolders = {"menu/framework", "menu/parent"};

TEST(MenuLayers, FrameworkAndParentIncludeDownwardOnlyWithoutCycles) {
  std::ifstream tableFile(TL_MENU_LAYER_TABLE);
  ASSERT_TRUE(tableFile) << TL_MENU_LAYER_TABLE;
  const t_layers table = readTable(tableFile);
  ASSERT_EQ(table.names, (std::vector<std::string>{"base", "model", "core", "widgets", "windows"}));
  auto units = readUnits(TL_SOURCE_DIR, kFolders);
  ASSERT_GT(units.size(), 20u);
  // The keyword model and everything below it sees no widget: its includes stay below "widgets".
  EXPECT_EQ(joined(check(units, table)), "");
  // Every layer of the table has files in the tree (a renamed file leaves no stale entry).
  for (const auto& [name, layer] : table.layerOf) EXPECT_TRUE(units.count(name)) << name << " is not in the tree";
}

// The check itself on a small tree: a header cycle through a source file, an include up, a
// file of no layer, and the same-named header of the including file's own folder.
TEST(MenuLayers, CheckFindsCyclesUpwardIncludesAndUnassignedFiles) {
  const fs::path root = fs::temp_directory_path() / ("tl_layers_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  auto write = [&](const std::string& path, const std::string& text) { std::ofstream(root / path) << text; };
  write("a/low.h", "#pragma once\n");
  write("a/low.cpp", "#include \"low.h\"\n#include \"high.h\"\n");  // up, and a cycle with high
  write("a/high.h", "#pragma once\n#include \"low.h\"\n");
  write("a/mid.h", "#pragma once\n  #  include \"low.h\"  // fine\n#include <QString>\n");
  write("a/stray.cpp", "#include \"mid.h\"\n");
  write("b/mid.h", "#pragma once\n");
  write("b/user.cpp", "#include \"mid.h\"\n");  // b/mid, not a/mid
  std::istringstream tableText("bottom: a/low b/mid b/user\nmiddle: a/mid\ntop: a/high\n");
  const t_layers table = readTable(tableText);
  auto units = readUnits(root, {"a", "b"});
  EXPECT_EQ(units.at("b/user").includes, std::set<std::string>{"b/mid"});
  EXPECT_EQ(joined(check(units, table)),
            "a/stray belongs to no layer\n"
            "a/low (bottom) includes a/high (top)\n"
            "include cycle: a/high a/low\n");
  fs::remove_all(root);
}

}  // namespace
