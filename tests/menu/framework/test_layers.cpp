// The layers of the menu framework: every folder of menu/framework is one layer of the table
// that menu/framework/CMakeLists.txt writes (TL_MENU_LAYER_TABLE, bottom first, menu/parent
// counted with the window layer), a file includes headers of its own layer and of the layers
// below only, and no include cycle joins two files (a file and its header counted as one).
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

// One unit: a file and its header, named by path without extension
// ("menu/framework/model/keyword").
struct t_unit {
  int layer = -1;
  std::set<std::string> includes;  // units named by its #include "..." lines
  std::vector<std::string> files;
};

struct t_layers {
  std::vector<std::string> names;                 // bottom first
  std::map<std::string, int> layerOfFolder;       // folder -> index into names
};

// "layer: folder folder ..." per line, bottom first.
t_layers readTable(std::istream& in) {
  t_layers t;
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    t.names.push_back(line.substr(0, colon));
    std::istringstream words(line.substr(colon + 1));
    std::string folder;
    while (words >> folder) t.layerOfFolder[folder] = static_cast<int>(t.names.size()) - 1;
  }
  return t;
}

// The units of the table's folders below ROOT, each of its folder's layer, with their includes
// of each other. An include is looked up beside the including file first, then below each of
// INCLUDE_ROOTS (the include directories of the libraries).
std::map<std::string, t_unit> readUnits(const fs::path& root, const t_layers& table,
                                        const std::vector<std::string>& includeRoots) {
  std::map<std::string, t_unit> units;
  for (const auto& [folder, layer] : table.layerOfFolder) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      t_unit& u = units[folder + "/" + entry.path().stem().string()];
      u.layer = layer;
      u.files.push_back(entry.path().string());
    }
  }
  // The unit of header INCLUDED (as written in the line) seen from FOLDER, or "" when it is none.
  auto unitOf = [&](const std::string& folder, const std::string& included) -> std::string {
    std::vector<std::string> candidates = {folder};
    candidates.insert(candidates.end(), includeRoots.begin(), includeRoots.end());
    for (const std::string& dir : candidates) {
      const fs::path header = (fs::path(dir) / included).lexically_normal();
      if (header.extension() != ".h" || !fs::exists(root / header)) continue;
      const std::string unit = header.parent_path().string() + "/" + header.stem().string();
      return units.count(unit) ? unit : "";
    }
    return "";
  };
  static const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
  for (auto& [unit, u] : units) {
    const std::string folder = unit.substr(0, unit.rfind('/'));
    for (const std::string& file : u.files) {
      std::ifstream in(file);
      std::string line;
      std::smatch m;
      while (std::getline(in, line)) {
        if (!std::regex_search(line, m, include)) continue;
        const std::string target = unitOf(folder, m[1].str());
        if (!target.empty() && target != unit) u.includes.insert(target);
      }
    }
  }
  return units;
}

// The files below FOLDER of ROOT that are in no layer folder of the table (CMakeLists.txt aside).
std::vector<std::string> outsideTheLayers(const fs::path& root, const std::string& folder, const t_layers& table) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == "CMakeLists.txt") continue;
    const std::string path = entry.path().lexically_relative(root).string();
    if (!table.layerOfFolder.count(fs::path(path).parent_path().string())) out.push_back(path + " belongs to no layer");
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Complaints about the units against the table: an include of a higher layer, and every include
// cycle (strongly connected units, as one line each).
std::vector<std::string> check(const std::map<std::string, t_unit>& units, const t_layers& table) {
  std::vector<std::string> out;
  for (const auto& [name, u] : units)
    for (const std::string& inc : u.includes) {
      const t_unit& v = units.at(inc);
      if (v.layer > u.layer)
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

const std::vector<std::string> kIncludeRoots = {"menu/framework", "menu/parent"};

TEST(MenuLayers, FrameworkAndParentIncludeDownwardOnlyWithoutCycles) {
  std::ifstream tableFile(TL_MENU_LAYER_TABLE);
  ASSERT_TRUE(tableFile) << TL_MENU_LAYER_TABLE;
  const t_layers table = readTable(tableFile);
  // Every file of the framework sits in a layer folder.
  EXPECT_EQ(joined(outsideTheLayers(TL_SOURCE_DIR, "menu/framework", table)), "");
  const auto units = readUnits(TL_SOURCE_DIR, table, kIncludeRoots);
  ASSERT_GT(units.size(), 20u);
  // The keyword model and everything below it sees no widget: its includes stay below "widgets".
  EXPECT_EQ(joined(check(units, table)), "");
  // Every folder of the table has files in the tree (a renamed folder leaves no stale entry).
  for (const auto& [folder, layer] : table.layerOfFolder)
    EXPECT_TRUE(std::any_of(units.begin(), units.end(), [&](const auto& u) { return u.first.rfind(folder + "/", 0) == 0; }))
        << folder << " has no files";
}

// The check itself on a small tree: a header cycle through a source file, an include up, a file
// of no layer, an include by folder from another include root, and a bare include that finds the
// header beside the including file before the same name elsewhere.
TEST(MenuLayers, CheckFindsCyclesUpwardIncludesAndUnassignedFiles) {
  const fs::path root = fs::temp_directory_path() / ("tl_layers_" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* dir : {"fw/low", "fw/mid", "fw/high", "fw/extra", "par"}) fs::create_directories(root / dir);
  auto write = [&](const std::string& path, const std::string& text) { std::ofstream(root / path) << text; };
  write("fw/CMakeLists.txt", "\n");
  write("fw/low/low.h", "#pragma once\n");
  write("fw/low/low.cpp", "#include \"low.h\"\n#include \"high/high.h\"\n");  // up, and a cycle with high
  write("fw/high/high.h", "#pragma once\n#include \"low/low.h\"\n");
  write("fw/mid/mid.h", "#pragma once\n  #  include \"low/low.h\"  // fine\n#include <QString>\n");
  write("fw/mid/user.cpp", "#include \"high.h\"\n");  // fw/mid/high.h, not fw/high/high.h
  write("fw/mid/high.h", "#pragma once\n");
  write("fw/stray.cpp", "#include \"mid/mid.h\"\n");
  write("fw/extra/other.h", "#pragma once\n");
  write("par/top.cpp", "#include \"mid/mid.h\"\n#include \"low/../mid/mid.h\"\n");
  std::istringstream tableText("bottom: fw/low\nmiddle: fw/mid\ntop: fw/high par\n");
  const t_layers table = readTable(tableText);
  EXPECT_EQ(joined(outsideTheLayers(root, "fw", table)),
            "fw/extra/other.h belongs to no layer\n"
            "fw/stray.cpp belongs to no layer\n");
  const auto units = readUnits(root, table, {"fw", "par"});
  EXPECT_EQ(units.at("fw/mid/user").includes, std::set<std::string>{"fw/mid/high"});
  EXPECT_EQ(units.at("par/top").includes, std::set<std::string>{"fw/mid/mid"});
  EXPECT_EQ(joined(check(units, table)),
            "fw/low/low (bottom) includes fw/high/high (top)\n"
            "include cycle: fw/high/high fw/low/low\n");
  fs::remove_all(root);
}

}  // namespace
