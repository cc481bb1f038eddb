// The level editor's document driven as the window drives it, through its own input events, on a
// temporary copy of the assets folder: the game's scene loaded headless around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/LevelEditor.h"
#include "game/flow/LevelList.h"
#include "engine/core/Files.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/hall/Section.h"
#include "play/HeadlessPlay.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using Key = EditorEvent::Key;

// Line ends are dropped and a final newline adds no empty entry, so two texts that differ only in
// their last newline give the same vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The files of a folder, recursively, relative to it.
std::set<std::string> FilesIn(const fs::path& folder) {
  // A set, because directory iteration comes in no fixed order. Folders are entries too, so a
  // stray empty folder makes two snapshots differ just as a leftover file does. File contents are
  // not part of it, which is why the tests compare the texts separately.
  std::set<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    out.insert(fs::relative(entry.path(), folder).string());
  return out;
}

class LevelEditorTest : public testsupport::EngineTest {
 protected:
  // The order matters: the assets are copied before the store is opened on them, and the game
  // types are registered before the scene that uses them is loaded. The editor comes last, since
  // it is built on the store and on the hall of the loaded scene.
  void SetUp() override {
    EngineTest::SetUp();
    assets_ = outer_.path() / "assets";
    fs::copy(BELTWAY_ASSETS_DIR, assets_, fs::copy_options::recursive);
    RegisterGameTypes();
    store_ = &engine().AddSubsystem<AssetStore>(assets_);
    engine().AddSubsystem<EventSystem>();
    // The index returned here is the one LoadSceneNow takes below, so the scene has to be the
    // first one registered.
    ASSERT_EQ(RegisterSceneAsset(engine(), "scenes/Game"), 0);
    engine().LoadSceneNow(0);
    ASSERT_NE(engine().scene().FindObjectOfType<GameManager>(), nullptr);
    editor_ = std::make_unique<LevelEditor>(*store_, HallOf(engine().scene()));
  }
  void TearDown() override {
    // The write hook is set through a free function and is not tied to the fixture, so it is
    // cleared here even when a test stops half way with the hook in place. The editor then goes
    // before the engine whose store and scene it was built on.
    files::testing::SetWriteHook({});
    editor_.reset();
    EngineTest::TearDown();
  }

  // A fatal assertion inside a helper returns from the helper alone: after a failed Open the test
  // body still runs on, with the failure recorded.
  void Open(const std::string& level) {
    std::string why;
    ASSERT_TRUE(editor_->Open(level, why)) << why;
  }
  // Sections are indexed in the editor's order. A bad index, -1 included because it turns into a
  // huge size_t, throws from at() instead of reading past the end.
  Vector3 PlaceOf(int section) { return editor_->sections().at(static_cast<size_t>(section))->transform().localPosition(); }
  // A drag of the pad of `section` by (dx, dz), through a few pointer moves.
  void Drag(int section, float dx, float dz, bool free = false) {
    // The start is read once, before the press, because the section moves under the pointer while
    // the events are handled.
    const Vector3 at = PlaceOf(section);
    // The press is deliberately off the pad's centre, so a pad that jumped to the pointer instead
    // of following its travel would end in the wrong place. For a pad at (-4.1, 6.5) dragged by
    // (2, 1), the press is at (-3.9, 6.2), the last move at (-1.9, 7.2), and the pad ends at
    // (-2.1, 7.5).
    editor_->Handle(EditorEvent::Down(at.x + 0.2f, at.z - 0.3f));
    for (int k = 1; k <= 4; ++k)
      editor_->Handle(EditorEvent::Move(at.x + 0.2f + dx * k / 4.f, at.z - 0.3f + dz * k / 4.f, free));
    // Released exactly where the last move ended, so the release adds no distance of its own.
    editor_->Handle(EditorEvent::Up(at.x + 0.2f + dx, at.z - 0.3f + dz, free));
  }
  std::string Read(const std::string& relative) { return files::ReadAll(assets_ / relative); }
  // Goes straight to the disk past the editor, as another program would. The temporary stream
  // closes at the end of the statement, so the text is there for the next read.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(assets_ / relative, std::ios::binary | std::ios::trunc) << text;
  }

  testsupport::TempFolder outer_;  // holds assets/ and nothing else: a write beside it would show
  fs::path assets_;
  AssetStore* store_ = nullptr;
  std::unique_ptr<LevelEditor> editor_;
};

TEST_F(LevelEditorTest, ADesignerMovesASectionAndSavesItAsANewLevelThatIsPlayedAndWon) {
  Open("levels/Level03");
  // Both files are read before the first edit; every later comparison is against these two texts.
  const std::string original = Read("levels/Level03.json");
  const std::string scene = Read("scenes/Game.json");
  ASSERT_EQ(editor_->sections().size(), 3u);
  ASSERT_EQ(PlaceOf(1), Vector3(-4.1f, 0.f, 6.5f));  // BlueSection

  Drag(1, 2.f, 1.f);
  EXPECT_EQ(editor_->selected(), 1);
  EXPECT_EQ(PlaceOf(1), Vector3(-2.1f, 0.f, 7.5f));
  std::string why;
  // Recolouring has to keep the rest of the section: its index, its passenger count and the place
  // it was just dragged to.
  ASSERT_TRUE(editor_->SetColour("Green", why)) << why;
  EXPECT_EQ(LevelEditor::ColourOf(*editor_->selectedSection()), "Green");
  EXPECT_EQ(editor_->selectedSection()->passengerCount, 4);
  EXPECT_EQ(PlaceOf(1), Vector3(-2.1f, 0.f, 7.5f));

  // Two undos cover everything so far, the colour and then the drag: the four pointer moves of a
  // drag count as one step. Being back at the file's text also clears the dirty flag.
  editor_->Handle(EditorEvent::Press(Key::Z, /*ctrl=*/true));
  editor_->Handle(EditorEvent::Press(Key::Z, /*ctrl=*/true));
  EXPECT_EQ(editor_->Text(), original);
  EXPECT_FALSE(editor_->dirty());
  // One redo brings back the drag but not the colour, so the section is blue again at its new
  // place. This is the state that gets saved.
  editor_->Handle(EditorEvent::Press(Key::Z, /*ctrl=*/true, /*shift=*/true));
  EXPECT_EQ(LevelEditor::ColourOf(*editor_->sections()[1]), "Blue");
  EXPECT_EQ(PlaceOf(1), Vector3(-2.1f, 0.f, 7.5f));
  EXPECT_EQ(editor_->selected(), 1);
  EXPECT_TRUE(editor_->check().ok) << editor_->check().message();

  ASSERT_TRUE(editor_->SaveAs("Level90", 3)) << editor_->status();
  EXPECT_EQ(editor_->assetName(), "levels/Level90");
  EXPECT_EQ(Read("levels/Level03.json"), original);

  // The new file is Level03's, line for line, but for its own name and the moved section's place.
  const std::vector<std::string> before = Lines(original), after = Lines(Read("levels/Level90.json"));
  // Fatal, because the loop below indexes both vectors by the same i.
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::string> changed;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(before[i] + " -> " + after[i]);
  const std::vector<std::string> expected = {
      R"(    "name": "Level03", ->     "name": "Level90",)",
      R"(          "localPosition": [-4.1, 0.0, 6.5] ->           "localPosition": [-2.1, 0.0, 7.5])"};
  EXPECT_EQ(changed, expected);
  // The section went to green and back, and still has its own template and name in the saved file.
  EXPECT_NE(Read("levels/Level90.json").find("\"template\": \"templates/SectionBlue\",\n        \"name\": \"BlueSection\","),
            std::string::npos);

  // Listed fourth, with nothing else of the scene file changed.
  EXPECT_EQ(ListedPlace(assets_ / "scenes/Game.json", "levels/Level90"), 3);
  const std::vector<std::string> sceneBefore = Lines(scene), sceneAfter = Lines(Read("scenes/Game.json"));
  // Also the guard for std::mismatch below, which is given no end for its second range and needs
  // it to be at least as long as the first.
  ASSERT_EQ(sceneAfter.size(), sceneBefore.size() + 4);
  auto firstDifference = std::mismatch(sceneBefore.begin(), sceneBefore.end(), sceneAfter.begin()).second;
  const size_t at = static_cast<size_t>(firstDifference - sceneAfter.begin());
  EXPECT_EQ(sceneAfter[at], R"(                "asset": "levels/Level90",)");
  // From the first difference on, the old text must reappear four lines further down, which makes
  // the addition a single block.
  EXPECT_TRUE(std::equal(sceneBefore.begin() + static_cast<std::ptrdiff_t>(at), sceneBefore.end(),
                         sceneAfter.begin() + static_cast<std::ptrdiff_t>(at + 4)));

  // The game starts with it (its start-up check passes every listed level) and the autopilot wins
  // it, played beside the game this editor runs in.
  PlayOptions play;
  // Played from the temporary copy, the only place where Level90 exists. The first level counts
  // from one, while the place given to SaveAs and returned by ListedPlace counts from zero: place
  // 3 is level 4.
  play.assetsFolder = assets_;
  play.firstLevel = 4;
  const PlayResult result = PlayHeadless(play);
  ASSERT_TRUE(result.error.empty()) << result.error;
  ASSERT_EQ(result.levels.size(), 1u);
  EXPECT_TRUE(result.levels[0].won) << FormatLevelLine(result.levels[0]);
  EXPECT_EQ(result.levels[0].delivered, 6);
}

TEST_F(LevelEditorTest, AnUnchangedOpenAndSaveLeavesEveryShippedLevelByteForByte) {
  int opened = 0;
  for (const auto& entry : fs::directory_iterator(assets_ / "levels")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = "levels/" + entry.path().stem().string();
    const std::string before = files::ReadAll(entry.path());
    // One editor opens the levels one after another, so each Open also has to replace the level
    // before it completely.
    Open(name);
    EXPECT_FALSE(editor_->dirty()) << name;
    EXPECT_TRUE(editor_->Save()) << name << ": " << editor_->status();
    EXPECT_EQ(files::ReadAll(entry.path()), before) << name;
    ++opened;
  }
  // Guards against a loop that passes because it found nothing. A lower bound lets levels be added
  // without changing the test.
  EXPECT_GE(opened, 12);
}

TEST_F(LevelEditorTest, ALevelTheCheckRefusesIsNotSavedAndNothingIsWritten) {
  Open("levels/Level03");
  const std::set<std::string> files = FilesIn(outer_.path());
  const std::string original = Read("levels/Level03.json"), scene = Read("scenes/Game.json");
  // The refusal is about the hall as a whole, so all three sections are lowered; one left with
  // passengers would not give this message.
  for (int i = 0; i < 3; ++i) {
    editor_->Select(i);
    editor_->SetPassengerCount(2);  // bags but no passengers
  }
  EXPECT_FALSE(editor_->check().ok);
  EXPECT_FALSE(editor_->Save());
  EXPECT_TRUE(editor_->statusIsError());
  EXPECT_NE(editor_->status().find("no section has passengers"), std::string::npos) << editor_->status();
  // A new, well-formed name, so the check is what refuses it and not the name rules.
  EXPECT_FALSE(editor_->SaveAs("Level91", 0));
  EXPECT_NE(editor_->status().find("no section has passengers"), std::string::npos) << editor_->status();
  EXPECT_EQ(Read("levels/Level03.json"), original);
  EXPECT_EQ(Read("scenes/Game.json"), scene);
  // The same set of entries as before: no Level91 and no temporary file left behind.
  EXPECT_EQ(FilesIn(outer_.path()), files);
  EXPECT_TRUE(editor_->dirty());  // the edit is kept
}

TEST_F(LevelEditorTest, AFailedWriteSaysSoAndLosesNeitherTheFileNorTheEdit) {
  Open("levels/Level03");
  const std::string original = Read("levels/Level03.json");
  Drag(0, 0.f, 1.f);
  const std::string edit = editor_->Text();
  // Throws only at the stage just before the rename, when the new text has not yet replaced the
  // level. Other stages pass, so this is a failure as late as it can come with the old file still
  // whole.
  files::testing::SetWriteHook([](std::string_view stage) {
    if (stage == "before-rename") throw std::runtime_error("No space left on device");
  });
  EXPECT_FALSE(editor_->Save());
  EXPECT_NE(editor_->status().find("No space left on device"), std::string::npos) << editor_->status();
  EXPECT_EQ(Read("levels/Level03.json"), original);
  EXPECT_EQ(editor_->Text(), edit);
  EXPECT_TRUE(editor_->dirty());
  EXPECT_FALSE(editor_->SaveAs("Level92", 0));
  EXPECT_FALSE(fs::exists(assets_ / "levels/Level92.json"));

  // The same editor saves the kept edit once writing works again, with no reopening and no
  // overwrite flag: the failed attempt must not count as a change on disk.
  files::testing::SetWriteHook({});
  EXPECT_TRUE(editor_->Save()) << editor_->status();
  EXPECT_EQ(Read("levels/Level03.json"), edit);
  EXPECT_FALSE(editor_->dirty());
}

TEST_F(LevelEditorTest, SaveAsNeverWritesOutsideTheAssetsFolderNorOverAnotherLevel) {
  Open("levels/Level03");
  const std::set<std::string> files = FilesIn(outer_.path());
  // Climbing, absolute and nested paths, an empty name, a space, a level that already exists, and
  // a bare parent folder. Levels are saved under levels/, so the first two would land in assets/
  // and in the folder around it, both covered by the snapshot.
  for (const char* name : {"../Escape", "../../Escape", "/Escape", "sub/Level", "", "Level 1", "Level01", ".."}) {
    EXPECT_FALSE(editor_->SaveAs(name, 0)) << name;
    EXPECT_TRUE(editor_->statusIsError()) << name;
  }
  EXPECT_EQ(FilesIn(outer_.path()), files);
  EXPECT_EQ(editor_->assetName(), "levels/Level03");
}

TEST_F(LevelEditorTest, AFileChangedOnDiskIsOnlyOverwrittenWhenTheDesignerSaysSo) {
  Open("levels/Level03");
  // An unsaved edit made before the file changes, so both sides hold something the other lacks.
  editor_->SetTuning(Tuning::SpawnTime, 2.5f);
  EXPECT_FALSE(editor_->ChangedOnDisk());
  std::string theirs = Read("levels/Level03.json");
  // 18 is the length of the text replaced. If the level no longer holds it, find gives npos and
  // replace throws, instead of the test going on with an unchanged file.
  theirs.replace(theirs.find("\"beltSpeed\": 0.034"), 18, "\"beltSpeed\": 0.04");
  Write("levels/Level03.json", theirs);
  EXPECT_TRUE(editor_->ChangedOnDisk());
  EXPECT_FALSE(editor_->Save());
  EXPECT_NE(editor_->status().find("changed on disk"), std::string::npos) << editor_->status();
  EXPECT_EQ(Read("levels/Level03.json"), theirs);
  // Overwriting does not merge: the file becomes the editor's text and the other belt speed is
  // gone. The save also becomes the new state to compare the disk with.
  EXPECT_TRUE(editor_->Save(/*overwriteChanged=*/true)) << editor_->status();
  EXPECT_EQ(Read("levels/Level03.json"), editor_->Text());
  EXPECT_FALSE(editor_->ChangedOnDisk());
}

TEST_F(LevelEditorTest, DragsSnapToTheGridOrGoFreeAndStayInTheCarriersReach) {
  Open("levels/Level03");
  const Vector4 reach = editor_->reach();  // carrier limits (-5.6, 3, -1.5, 13.5) grown by 1.5
  // Ordered as least x, greatest x, least z, greatest z: -5.6 - 1.5 = -7.1 and 13.5 + 1.5 = 15.
  EXPECT_EQ(reach, Vector4(-7.1f, 4.5f, -3.f, 15.f));
  struct Case {
    float dx, dz;
    bool free;
    Vector3 to;  // from (-4.1, 0, 2)
  } cases[] = {
      {0.2f, 0.2f, false, {-4.1f, 0.f, 2.f}},       // under half a step: stays
      {0.3f, -0.76f, false, {-3.6f, 0.f, 1.f}},     // steps of 0.5 from where it was
      {0.337f, 0.123f, true, {-3.76f, 0.f, 2.12f}},  // Shift: free, to a hundredth
      {-50.f, 50.f, false, {-7.1f, 0.f, 15.f}},     // held to the reach
      {50.f, -50.f, true, {4.5f, 0.f, -3.f}},
  };
  // Each case starts from the same place because the one before is undone. In the second, 0.3
  // rounds to one step of 0.5 and -0.76 to two, giving (-3.6, 1). The first changes nothing, so
  // its Undo must cope with an empty history.
  for (const Case& c : cases) {
    Drag(2, c.dx, c.dz, c.free);
    EXPECT_EQ(PlaceOf(2), c.to) << c.dx << ", " << c.dz;
    editor_->Undo();
  }
  EXPECT_FALSE(editor_->dirty());
  EXPECT_FALSE(editor_->canUndo());
  // A press off every pad drops the selection and moves nothing.
  editor_->Handle(EditorEvent::Down(0.f, -2.f));
  editor_->Handle(EditorEvent::Up(2.f, -1.f));
  EXPECT_EQ(editor_->selected(), -1);
  EXPECT_FALSE(editor_->canUndo());
}

TEST_F(LevelEditorTest, TheCheckRunsAsYouGoAndMarksTheSectionsItNames) {
  std::string text = Read("levels/Level03.json");
  // 16 is the length of the replaced text. At x = -20 the third section lies far outside the
  // reach, whose least x is -7.1; such a level still opens, with its problem reported.
  text.replace(text.find("[-4.1, 0.0, 2.0]"), 16, "[-20.0, 0.0, 2.0]");
  Write("levels/Level03.json", text);
  Open("levels/Level03");
  EXPECT_FALSE(editor_->check().ok);
  EXPECT_FALSE(editor_->Marked(0));
  EXPECT_TRUE(editor_->Marked(2));
  EXPECT_NE(editor_->check().problems.front().find("out of the carrier's reach"), std::string::npos);

  // A press picks it; the first move brings it inside the reach.
  editor_->Handle(EditorEvent::Down(-20.f, 2.f));
  // The pointer travels 5, which would only bring the section to -15, so it is held at the edge,
  // -7.1. Place, check and mark are all read before the release: the check follows each move.
  editor_->Handle(EditorEvent::Move(-15.f, 2.f));
  EXPECT_EQ(PlaceOf(2), Vector3(-7.1f, 0.f, 2.f));
  EXPECT_TRUE(editor_->check().ok) << editor_->check().message();
  EXPECT_FALSE(editor_->Marked(2));
  editor_->Handle(EditorEvent::Up(-15.f, 2.f));
  EXPECT_TRUE(editor_->Save()) << editor_->status();
}

TEST_F(LevelEditorTest, SectionsAreAddedAndDeletedAndEveryChangeCanBeUndone) {
  Open("levels/Level03");
  const std::string original = editor_->Text();
  std::string why;
  ASSERT_TRUE(editor_->AddSection("Green", why)) << why;
  ASSERT_EQ(editor_->sections().size(), 4u);
  EXPECT_EQ(editor_->selected(), 3);
  EXPECT_EQ(LevelEditor::ColourOf(*editor_->selectedSection()), "Green");
  const Vector3 added = PlaceOf(3);
  for (int i = 0; i < 3; ++i)  // on a free place of the pads' column
    EXPECT_GE(std::max(std::fabs(PlaceOf(i).x - added.x), std::fabs(PlaceOf(i).z - added.z)), 3.f) << i;
  EXPECT_TRUE(editor_->check().ok) << editor_->check().message();
  // An unknown colour is refused with its name in the reason, and leaves no undo step, as the
  // count further down shows.
  EXPECT_FALSE(editor_->AddSection("Purple", why));
  EXPECT_NE(why.find("Purple"), std::string::npos);

  editor_->Select(0);
  // Later sections move down by one, so the blue one is now first and the added green one last.
  // The selection is dropped, not passed to a neighbour.
  editor_->Handle(EditorEvent::Press(Key::Delete));
  ASSERT_EQ(editor_->sections().size(), 3u);
  EXPECT_EQ(editor_->sections()[0]->sceneObject().name(), "BlueSection");
  editor_->SetPassengerCount(1000);
  EXPECT_EQ(editor_->selectedSection(), nullptr);  // nothing picked after a delete: nothing changes
  editor_->Select(0);
  editor_->SetPassengerCount(1000);
  EXPECT_EQ(editor_->sections()[0]->passengerCount, 100);  // the check's range
  editor_->SetTuning(Tuning::BeltSpeed, 1.f);
  EXPECT_FLOAT_EQ(editor_->tuning(Tuning::BeltSpeed), 0.06f);

  // More steps than a session of a hundred changes, every one undone to the file as it was.
  for (int i = 0; i < 150; ++i) editor_->SetTuning(Tuning::SpawnTime, 1.f + 0.01f * static_cast<float>(i));
  // 150 tuning changes plus the add, the delete, the passenger count and the belt speed. The
  // refused colour and the count set with nothing selected are not among them.
  EXPECT_EQ(editor_->undoSteps(), 154u);
  while (editor_->canUndo()) editor_->Handle(EditorEvent::Press(Key::Z, /*ctrl=*/true));
  EXPECT_EQ(editor_->Text(), original);
  // The first four redos are the add, the delete, the count and the belt speed: 3 + 1 - 1
  // sections, the first with 100 passengers again.
  for (int i = 0; i < 4; ++i) editor_->Handle(EditorEvent::Press(Key::Y, /*ctrl=*/true));
  EXPECT_EQ(editor_->sections().size(), 3u);
  EXPECT_EQ(editor_->sections()[0]->passengerCount, 100);
}

}  // namespace
