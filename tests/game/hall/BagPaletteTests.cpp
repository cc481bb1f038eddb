// Colour-blind-safe bags: the four bag colours, read from the material assets the bag templates
// actually name, stay apart under simulated protanopia, deuteranopia and tritanopia, and the four
// bags also carry four different shape symbols, the same on every face of a bag. The carrier's
// own colour (the one on its body in the game scene) stays apart from every bag and passenger
// colour in the same way, so the player's figure is never taken for a bag or a passenger.
//
// Simulation: Machado, Oliveira and Fernandes, "A Physiologically-based Model for Simulation of
// Color Vision Deficiency", IEEE Transactions on Visualization and Computer Graphics 15(6), 2009:
// their matrices for severity 1.0 (dichromacy), applied to linear RGB. Material colours are what
// the window shows, so they are read as sRGB. Distances: CIEDE2000 (Sharma, Wu and Dalal, "The
// CIEDE2000 Color-Difference Formula", Color Research and Application 30(1), 2005) in CIELAB under
// D65. A pair must stay at least kMinDeltaE00 = 10 apart (a difference seen at a glance; one unit
// is about the smallest difference one notices) and at least kMinDeltaE76 = 15 in plain CIELAB.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<double, 3>;
using Lab = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

constexpr double kMinDeltaE00 = 10.0;
constexpr double kMinDeltaE76 = 15.0;

struct Vision {
  const char* name;
  Matrix matrix;
};
const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double Linear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Linear RGB (sRGB primaries) to CIELAB, D65 white.
Lab ToLab(const Rgb& rgb) {
  const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
  const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// How `vision` sees the displayed colour `srgb`.
Lab Seen(const Rgb& srgb, const Matrix& vision) {
  const Rgb linear{Linear(srgb[0]), Linear(srgb[1]), Linear(srgb[2])};
  Rgb out{};
  for (int i = 0; i < 3; ++i)
    out[i] = std::clamp(vision[i][0] * linear[0] + vision[i][1] * linear[1] + vision[i][2] * linear[2], 0.0, 1.0);
  return ToLab(out);
}

double DeltaE76(const Lab& a, const Lab& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double DeltaE2000(const Lab& lab1, const Lab& lab2) {
  constexpr double kPi = 3.14159265358979323846;
  auto rad = [](double deg) { return deg * kPi / 180.0; };
  auto deg = [](double r) { return r * 180.0 / kPi; };
  const double c1 = std::hypot(lab1[1], lab1[2]), c2 = std::hypot(lab2[1], lab2[2]);
  const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
  const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * lab1[1], a2 = (1.0 + g) * lab2[1];
  const double c1p = std::hypot(a1, lab1[2]), c2p = std::hypot(a2, lab2[2]);
  auto hue = [&](double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = deg(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
  };
  const double h1 = hue(lab1[2], a1), h2 = hue(lab2[2], a2);
  const double dL = lab2[0] - lab1[0], dC = c2p - c1p;
  double dh = 0.0;
  if (c1p * c2p != 0.0) {
    dh = h2 - h1;
    if (dh > 180.0) dh -= 360.0;
    if (dh < -180.0) dh += 360.0;
  }
  const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2.0));
  const double lMean = (lab1[0] + lab2[0]) / 2.0, cMeanP = (c1p + c2p) / 2.0;
  double hMean = h1 + h2;
  if (c1p * c2p != 0.0) {
    if (std::abs(h1 - h2) <= 180.0)
      hMean = (h1 + h2) / 2.0;
    else
      hMean = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
  }
  const double t = 1.0 - 0.17 * std::cos(rad(hMean - 30.0)) + 0.24 * std::cos(rad(2.0 * hMean)) +
                   0.32 * std::cos(rad(3.0 * hMean + 6.0)) - 0.20 * std::cos(rad(4.0 * hMean - 63.0));
  const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
  const double cMeanP7 = std::pow(cMeanP, 7.0);
  const double rc = 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7.0)));
  const double sl = 1.0 + 0.015 * (lMean - 50.0) * (lMean - 50.0) / std::sqrt(20.0 + (lMean - 50.0) * (lMean - 50.0));
  const double sc = 1.0 + 0.045 * cMeanP, sh = 1.0 + 0.015 * cMeanP * t;
  const double rt = -std::sin(rad(2.0 * dTheta)) * rc;
  return std::sqrt((dL / sl) * (dL / sl) + (dC / sc) * (dC / sc) + (dH / sh) * (dH / sh) + rt * (dC / sc) * (dH / sh));
}

nlohmann::json ReadJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
}

struct BagTemplate {
  std::string file, tag;
  std::set<std::string> materials;  // every material asset its renderers name
  nlohmann::json root;
};

void CollectMaterials(const nlohmann::json& object, std::set<std::string>& out) {
  for (const auto& component : object.value("components", nlohmann::json::array()))
    for (const auto& name : component.value("fields", nlohmann::json::object()).value("sharedMaterials", nlohmann::json::array()))
      out.insert(name.get<std::string>());
  for (const auto& child : object.value("children", nlohmann::json::array())) CollectMaterials(child, out);
}

std::vector<BagTemplate> BagTemplates() {
  std::vector<BagTemplate> bags;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BELTWAY_ASSETS_DIR) / "templates")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Bag", 0) != 0 || entry.path().extension() != ".json") continue;
    BagTemplate bag{name, "", {}, ReadJson(entry.path()).at("root")};
    bag.tag = bag.root.value("tag", "");
    CollectMaterials(bag.root, bag.materials);
    bags.push_back(std::move(bag));
  }
  std::sort(bags.begin(), bags.end(), [](const BagTemplate& a, const BagTemplate& b) { return a.file < b.file; });
  return bags;
}

// A bag's colour: the one material it names that no other bag names, as the window shows it.
Rgb BagColour(const BagTemplate& bag, const std::vector<BagTemplate>& all) {
  std::vector<std::string> own;
  for (const std::string& m : bag.materials)
    if (std::none_of(all.begin(), all.end(),
                     [&](const BagTemplate& other) { return &other != &bag && other.materials.count(m); }))
      own.push_back(m);
  EXPECT_EQ(own.size(), 1u) << bag.file << " should name exactly one material of its own";
  if (own.empty()) return {};
  const nlohmann::json material = ReadJson(std::filesystem::path(BELTWAY_ASSETS_DIR) / (own.front() + ".json"));
  const nlohmann::json& colors = material.at("colors");
  const nlohmann::json& c = colors.contains("_BaseColor") ? colors.at("_BaseColor") : colors.at("_Color");
  return {c.at(0).get<double>(), c.at(1).get<double>(), c.at(2).get<double>()};
}

// A symbol's shape, whatever its size and the face it sits on: per part, its primitive, its turn
// about the face's normal (modulo 180 degrees), its width over depth and its place in units of the
// symbol's extent, rounded; sorted.
using Shape = std::multiset<std::string>;
Shape SymbolShape(const nlohmann::json& symbol) {
  auto vec = [](const nlohmann::json& t, const char* key, double fallback) {
    const nlohmann::json v = t.value(key, nlohmann::json::array({fallback, fallback, fallback}));
    return Rgb{v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>()};
  };
  double extent = 0.0;
  for (const auto& part : symbol.value("children", nlohmann::json::array())) {
    const Rgb scale = vec(part.value("transform", nlohmann::json::object()), "localScale", 1.0);
    extent = std::max({extent, scale[0], scale[2]});
  }
  Shape shape;
  for (const auto& part : symbol.value("children", nlohmann::json::array())) {
    const nlohmann::json t = part.value("transform", nlohmann::json::object());
    const Rgb at = vec(t, "localPosition", 0.0), turn = vec(t, "localRotation", 0.0), scale = vec(t, "localScale", 1.0);
    std::string primitive = "?";
    for (const auto& component : part.value("components", nlohmann::json::array()))
      if (component.value("type", "") == "MeshRenderer") primitive = component.at("fields").value("primitive", "mesh");
    auto round = [](double v) { return std::to_string(std::lround(v * 10.0)); };
    shape.insert(primitive + " turn " + std::to_string(((std::lround(turn[1]) % 180) + 180) % 180) + " aspect " +
                 round(scale[0] / scale[2]) + " at " + round(at[0] / extent) + "," + round(at[2] / extent));
  }
  return shape;
}

TEST(BagPalette, TheDistanceFormulaMatchesItsPublishedReferencePairs) {
  // Pairs 1, 7 and 17 of Sharma, Wu and Dalal's test data.
  EXPECT_NEAR(DeltaE2000({50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}), 2.0425, 1e-4);
  EXPECT_NEAR(DeltaE2000({50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}), 2.3669, 1e-4);
  EXPECT_NEAR(DeltaE2000({50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}), 27.1492, 1e-4);
}

TEST(BagPalette, FourBagColoursStayApartForEveryKindOfDichromacy) {
  const std::vector<BagTemplate> bags = BagTemplates();
  ASSERT_EQ(bags.size(), 4u) << "one template per bag colour";
  std::vector<Rgb> colours;
  for (const BagTemplate& bag : bags) colours.push_back(BagColour(bag, bags));
  for (const Vision& vision : kVisions)
    for (size_t i = 0; i < bags.size(); ++i)
      for (size_t j = i + 1; j < bags.size(); ++j) {
        const Lab a = Seen(colours[i], vision.matrix), b = Seen(colours[j], vision.matrix);
        const std::string pair = bags[i].tag + " and " + bags[j].tag + " under " + vision.name;
        EXPECT_GE(DeltaE2000(a, b), kMinDeltaE00) << pair;
        EXPECT_GE(DeltaE76(a, b), kMinDeltaE76) << pair;
      }
}

// The colour of the material asset `name` as the window shows it.
Rgb MaterialColour(const std::string& name) {
  const nlohmann::json material = ReadJson(std::filesystem::path(BELTWAY_ASSETS_DIR) / (name + ".json"));
  const nlohmann::json& colors = material.at("colors");
  const nlohmann::json& c = colors.contains("_BaseColor") ? colors.at("_BaseColor") : colors.at("_Color");
  return {c.at(0).get<double>(), c.at(1).get<double>(), c.at(2).get<double>()};
}

const nlohmann::json* Child(const nlohmann::json& object, const std::string& name) {
  const auto children = object.find("children");
  if (children == object.end()) return nullptr;
  for (const auto& child : *children)
    if (child.value("name", "") == name) return &child;
  return nullptr;
}

TEST(BagPalette, TheCarriersColourStaysApartFromEveryBagAndPassenger) {
  const nlohmann::json scene = ReadJson(std::filesystem::path(BELTWAY_ASSETS_DIR) / "scenes" / "Game.json");
  const nlohmann::json* carrier = nullptr;
  for (const auto& object : scene.at("objects"))
    if (object.value("name", "") == "Carrier") carrier = &object;
  ASSERT_NE(carrier, nullptr);
  const nlohmann::json* body = Child(*carrier, "Body");
  ASSERT_NE(body, nullptr);
  const nlohmann::json* mesh = Child(*body, "Mesh");
  ASSERT_NE(mesh, nullptr);
  std::set<std::string> bodyMaterial, worn;
  CollectMaterials(*mesh, bodyMaterial);
  ASSERT_EQ(bodyMaterial.size(), 1u);
  CollectMaterials(*carrier, worn);

  // Everything else that walks or waits in the hall: the bags and the passengers, less what the
  // carrier wears too (a face is a face).
  std::map<std::string, Rgb> others;
  const std::vector<BagTemplate> bags = BagTemplates();
  for (const BagTemplate& bag : bags) others[bag.tag + " bag"] = BagColour(bag, bags);
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BELTWAY_ASSETS_DIR) / "templates")) {
    if (entry.path().filename().string().rfind("Passenger", 0) != 0) continue;
    std::set<std::string> materials;
    CollectMaterials(ReadJson(entry.path()).at("root"), materials);
    for (const std::string& m : materials)
      if (!worn.count(m)) others[m] = MaterialColour(m);
  }
  ASSERT_GT(others.size(), bags.size()) << "no passenger colour found";
  const Rgb own = MaterialColour(*bodyMaterial.begin());
  for (const Vision& vision : kVisions)
    for (const auto& [name, colour] : others) {
      const Lab a = Seen(own, vision.matrix), b = Seen(colour, vision.matrix);
      EXPECT_GE(DeltaE2000(a, b), kMinDeltaE00) << "the carrier and " << name << " under " << vision.name;
      EXPECT_GE(DeltaE76(a, b), kMinDeltaE76) << "the carrier and " << name << " under " << vision.name;
    }
}

TEST(BagPalette, FourBagsCarryFourDifferentSymbolsTheSameOnEveryFace) {
  const std::vector<BagTemplate> bags = BagTemplates();
  ASSERT_EQ(bags.size(), 4u);
  std::map<Shape, std::string> seen;
  for (const BagTemplate& bag : bags) {
    std::vector<Shape> faces;
    for (const auto& child : bag.root.value("children", nlohmann::json::array()))
      if (child.value("name", "").rfind("Symbol", 0) == 0) faces.push_back(SymbolShape(child));
    ASSERT_FALSE(faces.empty()) << bag.file << " has no symbol";
    for (const Shape& face : faces) EXPECT_EQ(face, faces.front()) << bag.file << " shows two symbols";
    const auto [it, isNew] = seen.emplace(faces.front(), bag.tag);
    EXPECT_TRUE(isNew) << bag.tag << " bags carry the symbol of " << it->second << " bags";
  }
}

}  // namespace
