/*
 * Loads a GlFunctions table twice, first through a lookup that refuses two names and then through
 * one that answers every name. The shared g_asked records the names requested, so the first load
 * can be compared with GlFunctions::Names().
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/gl/GlFunctions.h"

using engine::gl::GlFunctions;

namespace {

// A driver that knows every function but glDrawElementsBaseVertex and glReadPixels. Each answer is
// a distinct non-null address; they are never called.
std::set<std::string> g_asked;
void* FakeLookup(const char* name) {
  // Recorded before the refusals below, so the two missing names count as asked too.
  g_asked.insert(name);
  static char table[256];
  const std::string n = name;
  if (n == "glDrawElementsBaseVertex" || n == "glReadPixels") return nullptr;
  // The growing set picks the slot: the first name gets table[1], the second table[2].
  return &table[g_asked.size() % sizeof(table)];
}
void* FullLookup(const char* name) {
  static char any;
  return name ? &any : nullptr;
}

TEST(GlFunctions, ReportsEveryMissingFunctionByName) {
  const std::vector<std::string> names = GlFunctions::Names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
      << "a name is listed twice";
  for (const std::string& n : names) EXPECT_EQ(n.rfind("gl", 0), 0u) << n;

  GlFunctions gl;
  std::vector<std::string> missing;
  g_asked.clear();
  EXPECT_FALSE(gl.Load(&FakeLookup, missing));
  EXPECT_EQ(missing, (std::vector<std::string>{"glReadPixels", "glDrawElementsBaseVertex"}));
  EXPECT_EQ(g_asked.size(), names.size());
  EXPECT_EQ(gl.ReadPixels, nullptr);
  EXPECT_NE(gl.Clear, nullptr);

  // `missing` still holds the two names of the first load, so Load has to empty it itself.
  EXPECT_TRUE(gl.Load(&FullLookup, missing));
  EXPECT_TRUE(missing.empty());
  EXPECT_NE(gl.ReadPixels, nullptr);
}

}  // namespace
