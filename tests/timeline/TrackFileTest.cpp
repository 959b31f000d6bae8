// Track files (.rocket): both roots the editor has written read, the refusal line of each
// kind of bad file with its place, and tracks written and read back with the replaced
// file's bookmarks kept and nothing half-written.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "support/TempFolder.h"
#include "timeline/TrackFile.h"

namespace {


// Binary mode keeps the text byte for byte, newlines included, so the line and column numbers in
// parse errors match the fixtures. The stream closes at the end of the statement.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

using fixtures::Listing;
using fixtures::ReadText;

// A <sync> root with attributes the reader passes over (folded, muteKeyCount, color), a track with
// no keys and two bookmarks. The write test below starts from this file, so its bookmarks and its
// cam:shake track show what a write keeps and what it drops.
const char* const SyncRoot = R"(<?xml version="1.0" encoding="utf-8"?>
<sync rows="256">
	<tracks>
		<track name="flash" folded="0" muteKeyCount="0" color="ff0000">
			<key row="0" value="1" interpolation="0"/>
			<key row="4" value="0.25" interpolation="1"/>
			<key row="12" value="-3.5" interpolation="3"/>
		</track>
		<track name="cam:shake">
		</track>
	</tracks>
	<bookmarks>
		<bookmark row="16"/>
		<bookmark row="64"/>
	</bookmarks>
</sync>
)";

// A <tracks> root with no <sync> around it and no bookmarks, holding a value in exponent form and
// interpolation 2.
const char* const TracksRoot = R"(<?xml version="1.0" encoding="utf-8"?>
<tracks rows="10000">
	<track name="a">
		<key row="3" value="1e+06" interpolation="2"/>
	</track>
</tracks>
)";

TEST(TrackFile, ReadsBothRoots) {
  TrackFile file;
  std::string error;
  // ParseTrackFile takes the text and its length rather than a terminated string, and the name it
  // is given labels messages.
  ASSERT_TRUE(ParseTrackFile(SyncRoot, std::strlen(SyncRoot), "show.rocket", file, error)) << error;
  EXPECT_EQ(file.Rows, 256u);
  ASSERT_EQ(file.Tracks.size(), 2u);
  EXPECT_EQ(file.Tracks[0].Name(), "flash");
  ASSERT_EQ(file.Tracks[0].Keys().size(), 3u);
  const SyncKey& third = file.Tracks[0].Keys()[2];
  EXPECT_EQ(third.Row, 12.0);
  EXPECT_EQ(third.Value, -3.5f);
  EXPECT_EQ(third.Kind, Interpolation::Ramp);
  EXPECT_EQ(file.Tracks[0].Keys()[1].Kind, Interpolation::Linear);
  // Row 8 is halfway from the linear key at 4 (0.25) to the key at 12 (-3.5): 0.25 + (-3.75 × 0.5)
  // = -1.625.
  EXPECT_FLOAT_EQ(file.Tracks[0].ValueAt(8.0), 0.25f + (-3.75f * 0.5f));
  EXPECT_EQ(file.Tracks[1].Name(), "cam:shake");
  EXPECT_TRUE(file.Tracks[1].Keys().empty());

  // The same TrackFile is parsed into again. Ending with one track shows that a successful parse
  // replaces the earlier tracks rather than adding to them.
  ASSERT_TRUE(ParseTrackFile(TracksRoot, std::strlen(TracksRoot), "old.rocket", file, error)) << error;
  EXPECT_EQ(file.Rows, 10000u);
  ASSERT_EQ(file.Tracks.size(), 1u);
  EXPECT_EQ(file.Tracks[0].Keys()[0].Value, 1e6f);
  // Interpolation 2 reads as Smooth, matching the step, linear, smooth, ramp order of the enum.
  EXPECT_EQ(file.Tracks[0].Keys()[0].Kind, Interpolation::Smooth);
}

// Every error is one line: "tracks: <name>:<line>:<column>: " followed by the reason, with places
// counted from 1.
TEST(TrackFile, RefusesBadFilesWithTheirPlace) {
  struct Case {
    const char* What;
    std::string Text;
    const char* Error;
  };
  // The keys start on the fourth line, after <sync>, <tracks> and <track>, so a problem with a
  // second key is reported at 5:1.
  const auto oneTrack = [](const std::string& keys) {
    return "<sync rows=\"8\">\n<tracks>\n<track name=\"t\">\n" + keys + "</track>\n</tracks>\n</sync>\n";
  };
  // The columns trace the text. In the repeated track, the second <track starts after 8 + 17
  // characters, at 26. "my notes" ends at column 9. rows=8 without quotes fails at column 14. An
  // unclosed <track name="t"> of 16 characters ends at 17. 4294967296 is 2^32, one past the
  // largest row.
  const Case cases[] = {
      {"keys out of order", oneTrack("<key row=\"4\" value=\"1\" interpolation=\"0\"/>\n<key row=\"2\" value=\"1\" interpolation=\"0\"/>\n"),
       "tracks: bad.rocket:5:1: track \"t\": row 2 comes after row 4"},
      {"a row twice", oneTrack("<key row=\"4\" value=\"1\" interpolation=\"0\"/>\n<key row=\"4\" value=\"2\" interpolation=\"0\"/>\n"),
       "tracks: bad.rocket:5:1: track \"t\": row 4 has a key already"},
      {"unknown interpolation", oneTrack("<key row=\"4\" value=\"1\" interpolation=\"4\"/>\n"),
       "tracks: bad.rocket:4:1: track \"t\": unknown interpolation \"4\" (0 to 3: step, linear, smooth, ramp)"},
      {"interpolation by name", oneTrack("<key row=\"4\" value=\"1\" interpolation=\"linear\"/>\n"),
       "tracks: bad.rocket:4:1: track \"t\": unknown interpolation \"linear\""},
      {"a value that is no number", oneTrack("<key row=\"4\" value=\"1.5x\" interpolation=\"0\"/>\n"),
       "tracks: bad.rocket:4:1: value=\"1.5x\" is not a number a float holds"},
      {"an infinite value", oneTrack("<key row=\"4\" value=\"1e99\" interpolation=\"0\"/>\n"),
       "tracks: bad.rocket:4:1: value=\"1e99\" is not a number a float holds"},
      {"a negative row", oneTrack("<key row=\"-1\" value=\"1\" interpolation=\"0\"/>\n"),
       "tracks: bad.rocket:4:1: row=\"-1\" is not a whole number"},
      {"a fractional row", oneTrack("<key row=\"1.5\" value=\"1\" interpolation=\"0\"/>\n"),
       "tracks: bad.rocket:4:1: row=\"1.5\" is not a whole number"},
      {"a row past 32 bits", oneTrack("<key row=\"4294967296\" value=\"1\" interpolation=\"0\"/>\n"),
       "tracks: bad.rocket:4:1: row=\"4294967296\" is out of range (0 to 4294967295)"},
      {"a key without a value", oneTrack("<key row=\"1\"/>\n"), "tracks: bad.rocket:4:1: track \"t\": a key without a value"},
      {"bad rows", "<tracks rows=\"many\"/>", "tracks: bad.rocket:1:1: rows=\"many\" is not a whole number"},
      {"a track without a name", "<tracks>\n  <track/>\n</tracks>", "tracks: bad.rocket:2:3: a track without a name"},
      {"a track twice", "<tracks><track name=\"a\"/><track name=\"a\"/></tracks>",
       "tracks: bad.rocket:1:26: track \"a\" is in the file twice"},
      {"another root", "<?xml version=\"1.0\"?>\n<scene/>", "tracks: bad.rocket:2:1: expected <sync> or <tracks> at the root, found <scene>"},
      {"sync without tracks", "<sync rows=\"1\"/>", "tracks: bad.rocket:1:1: <sync> has no <tracks>"},
      {"cut short", "<sync rows=\"8\">\n<tracks>\n<track name=\"t\">", "tracks: bad.rocket:3:17: the text ends before its elements are closed"},
      {"empty", "", "tracks: bad.rocket:1:1: No document element found"},
      {"not XML", "my notes", "tracks: bad.rocket:1:9: No document element found"},
      {"a bad attribute", "<tracks rows=8/>", "tracks: bad.rocket:1:14: Error parsing element attribute"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.What);
    TrackFile file;
    // Rows is set to 77 first so that a refusal can be seen to leave the TrackFile untouched.
    file.Rows = 77;
    std::string error;
    EXPECT_FALSE(ParseTrackFile(row.Text.data(), row.Text.size(), "bad.rocket", file, error));
    // The expected text need only begin the message, so refusals such as an unknown interpolation
    // may go on to say more.
    EXPECT_EQ(error.rfind(row.Error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(file.Rows, 77u);  // left as it was
  }
}

// The message carries the path, then the system's reason after "cannot open: ".
TEST(TrackFile, AMissingFileNamesItsPath) {
  fixtures::TempFolder folder;
  TrackFile file;
  std::string error;
  EXPECT_FALSE(ReadTrackFile(folder.File("none.rocket"), file, error));
  EXPECT_EQ(error, "tracks: " + folder.File("none.rocket") + ": cannot open: No such file or directory");
}

TEST(TrackFile, WrittenAndReadBackWithTheBookmarksKept) {
  fixtures::TempFolder folder;
  // The path is filled with SyncRoot next, so the write replaces an existing track file and has
  // bookmarks to keep.
  const std::string path = folder.File("show.rocket");
  WriteText(path, SyncRoot);

  TrackFile file;
  // Rows is 32 here, yet the file reads back 4294967295, the row of the last key, so the row count
  // written is not simply Rows.
  file.Rows = 32;
  SyncTrack flash("flash");
  flash.SetKey({0, 0.1f, Interpolation::Step});
  // 1/3 has no short decimal form, and the bit-for-bit check below needs the value written with
  // enough digits to read back as the same float.
  flash.SetKey({40, 1.0f / 3.0f, Interpolation::Smooth});
  // 4294967295 is the largest row a track file holds, one below the 4294967296 refused above.
  flash.SetKey({4294967295.0, -2.0f, Interpolation::Ramp});
  file.Tracks.push_back(flash);
  // Quotes, angle brackets and an ampersand in a name must survive writing and come back
  // unchanged.
  file.Tracks.push_back(SyncTrack("name \"with\" <marks> & more"));
  std::string error;
  ASSERT_TRUE(WriteTrackFile(path, file, error)) << error;
  // Only show.rocket is left in the folder, so nothing the write used on the way remains
  // afterwards.
  EXPECT_EQ(Listing(folder.Path), std::set<std::string>{"show.rocket"});

  const std::string text = ReadText(path);
  EXPECT_NE(text.find("<bookmark row=\"16\""), std::string::npos) << text;
  EXPECT_NE(text.find("<bookmark row=\"64\""), std::string::npos) << text;
  EXPECT_EQ(text.find("cam:shake"), std::string::npos) << "the file is replaced whole";

  TrackFile back;
  ASSERT_TRUE(ReadTrackFile(path, back, error)) << error;
  EXPECT_EQ(back.Rows, 4294967295u);
  ASSERT_EQ(back.Tracks.size(), 2u);
  EXPECT_EQ(back.Tracks[1].Name(), file.Tracks[1].Name());
  ASSERT_EQ(back.Tracks[0].Keys().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Tracks[0].Keys()[i].Row, flash.Keys()[i].Row);
    EXPECT_EQ(back.Tracks[0].Keys()[i].Value, flash.Keys()[i].Value);  // bit for bit
    EXPECT_EQ(back.Tracks[0].Keys()[i].Kind, flash.Keys()[i].Kind);
  }

  // Written again (no bookmarks lost on the second pass), and into a new file (none made up).
  ASSERT_TRUE(WriteTrackFile(path, back, error)) << error;
  EXPECT_NE(ReadText(path).find("<bookmark row=\"64\""), std::string::npos);
  const std::string fresh = folder.File("fresh.rocket");
  ASSERT_TRUE(WriteTrackFile(fresh, back, error)) << error;
  EXPECT_EQ(ReadText(fresh).find("bookmark"), std::string::npos);
  // A file without bookmarks must still read as a track file.
  ASSERT_TRUE(ReadTrackFile(fresh, back, error)) << error;
}

// A refused write must leave the existing file's bytes and the folder's listing as they were.
TEST(TrackFile, RefusedWritesLeaveEverythingAsItWas) {
  fixtures::TempFolder folder;
  const std::string notTracks = folder.File("notes.rocket");
  // The target exists but does not parse as a track file, and the writer refuses to replace it.
  WriteText(notTracks, "my notes, not XML");
  TrackFile file;
  file.Tracks.push_back(SyncTrack("t"));
  std::string error;
  EXPECT_FALSE(WriteTrackFile(notTracks, file, error));
  EXPECT_EQ(error, "tracks: " + notTracks + ": the file there is not a track file; left as it is");
  EXPECT_EQ(ReadText(notTracks), "my notes, not XML");

  const std::string path = folder.File("show.rocket");
  WriteText(path, SyncRoot);
  struct Case {
    SyncKey Key;
    const char* Error;
  };
  // The track holds these keys without complaint, and only writing refuses them, naming the track
  // and the row. The expected texts are prefixes, so each message may continue.
  const Case cases[] = {
      {{2.5, 1.0f}, ": cannot write track \"t\" row 2.5: a track file has whole rows from 0 to 4294967295"},
      {{-1, 1.0f}, ": cannot write track \"t\" row -1: a track file has whole rows"},
      {{0, std::numeric_limits<float>::infinity()}, ": cannot write track \"t\" row 0: the value is not a finite number"},
  };
  for (const Case& row : cases) {
    // ClearKeys runs first so that each case writes its one key alone and its refusal is the one
    // checked.
    file.Tracks[0].ClearKeys();
    file.Tracks[0].SetKey(row.Key);
    EXPECT_FALSE(WriteTrackFile(path, file, error));
    EXPECT_EQ(error.rfind("tracks: " + path + row.Error, 0), 0u) << error;
    // The file still holds SyncRoot byte for byte, so nothing was written before the bad key was
    // found.
    EXPECT_EQ(ReadText(path), SyncRoot);
  }

  const std::string inMissingFolder = folder.File("no/such/show.rocket");
  // With the keys cleared there is nothing to refuse, so the only failure left is the missing
  // folder.
  file.Tracks[0].ClearKeys();
  EXPECT_FALSE(WriteTrackFile(inMissingFolder, file, error));
  EXPECT_EQ(error, "tracks: " + inMissingFolder + ": cannot write: No such file or directory");
  // Only the two files the test wrote itself remain, so the failed writes left nothing behind.
  EXPECT_EQ(Listing(folder.Path), (std::set<std::string>{"notes.rocket", "show.rocket"}));
}

}  // namespace
