// The desktop's application entries: reading them, their Exec key, which are shown
// here, the scan of the application folders by desktop file id, and icon lookup.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "platform/desktopentry.h"
#include "support/qstring_print.h"
#include "support/test_env.h"

using platform::DesktopEntry;

namespace {

// Puts the group header in front, so body holds only key lines. It checks with EXPECT because an
// ASSERT cannot be used in a function that returns a value.
QString WriteEntry(const QString& path, const QByteArray& body) {
  EXPECT_TRUE(vltest::WriteFile(path, "[Desktop Entry]\n" + body));
  return path;
}

// The file has to exist before its permissions can be set, so the text is written first. Only the
// owner gets the run bit.
QString MakeExecutable(const QString& path, const QByteArray& text = "#!/bin/sh\nexit 0\n") {
  EXPECT_TRUE(vltest::WriteFile(path, text));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

}  // namespace

// The file ends with a second group that has its own Name and Exec; a reader that ran on past the
// entry group would return those instead.
TEST(DesktopEntry, ReadsTheEntryGroupWithItsEscapesAndTheLocalisedName) {
  const QString dir = vltest::MakeTempDir("entries");
  const QString file = dir + "/game.desktop";
  ASSERT_TRUE(vltest::WriteFile(file,
                                "# a comment\n"
                                "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Harbour\n"
                                "Name[de]=Hafen\n"
                                "Name[de_AT]=Hafen AT\n"
                                "Name[sr@latin]=Luka\n"
                                "Exec=harbour --title \"A\\\\sB\"\n"
                                "Path=/srv/some\\sfolder\n"
                                "Categories=Game;ArcadeGame;Weird\\;One;\n"
                                "NoDisplay=false\n"
                                "Icon=harbour\n"
                                "[Desktop Action Other]\n"
                                "Name=Not this one\n"
                                "Exec=other\n"));
  // The locale's encoding is ignored, and the most specific name wins: de_AT has its own, de_DE
  // falls back to de, sr_RS@latin to sr@latin, and fr_FR to the plain Name.
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {{"C", "Harbour"},          {"de_DE.UTF-8", "Hafen"}, {"de_AT.UTF-8", "Hafen AT"},
               {"sr_RS@latin", "Luka"}, {"fr_FR", "Harbour"}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.locale);
    DesktopEntry e;
    ASSERT_TRUE(platform::ReadDesktopEntry(file, &e, t.locale));
    EXPECT_EQ(e.name, QString(t.name));
    // The file has two backslashes before the s, which the value's escapes turn into one. The
    // quotes remain, since splitting into words is a later step. In Path a single backslash and s
    // become a space.
    EXPECT_EQ(e.exec, QString("harbour --title \"A\\sB\""));
    EXPECT_EQ(e.path, QString("/srv/some folder"));
    // An escaped semicolon belongs to the item, and the one at the end of the list adds no empty
    // item.
    EXPECT_EQ(e.categories, (QStringList{"Game", "ArcadeGame", "Weird;One"}));
    EXPECT_EQ(e.icon, QString("harbour"));
    EXPECT_EQ(e.type, QString("Application"));
  }
  // The entry pointer may be null, here where reading fails.
  EXPECT_FALSE(platform::ReadDesktopEntry(dir + "/missing.desktop", nullptr));
  // Keys without a group header before them do not make an entry.
  ASSERT_TRUE(vltest::WriteFile(dir + "/nogroup.desktop", "Type=Application\nName=X\n"));
  EXPECT_FALSE(platform::ReadDesktopEntry(dir + "/nogroup.desktop", nullptr));
}

TEST(DesktopEntry, ExecIsSplitAndItsFieldCodesFilledIn) {
  // A word made only of file or outdated codes disappears, but a quoted empty word stays. The name
  // fills one word despite its space, while %i becomes two words. %% gives one percent sign, and
  // the unknown %z is left as it is.
  struct Case {
    const char* exec;
    QStringList words;
  } cases[] = {
      {"game", {"game"}},
      {"game %f %F %u %U", {"game"}},
      {"game --name=%c --file %k", {"game", "--name=Harbour Lights", "--file", "/apps/h.desktop"}},
      {"game 100%% %d%D%n%N%v%m", {"game", "100%"}},
      {"game %i", {"game", "--icon", "harbour"}},
      {"\"/opt/my games/run\" \"two words\"", {"/opt/my games/run", "two words"}},
      {"game \"a \\\"quoted\\\" \\$HOME \\`x\\` \\\\\"", {"game", "a \"quoted\" $HOME `x` \\"}},
      {"  game\t  -x  ", {"game", "-x"}},
      {"game \"\"", {"game", ""}},
      {"game %z", {"game", "%z"}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.exec);
    QStringList words;
    ASSERT_TRUE(platform::ExpandDesktopExec(t.exec, "Harbour Lights", "/apps/h.desktop", "harbour", &words));
    EXPECT_EQ(words, t.words);
  }
  // An open quote and a backslash with nothing after it are errors, not words.
  for (const char* bad : {"game \"open", "game \\"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(platform::ExpandDesktopExec(bad, {}, {}, {}, nullptr));
  }
  // Quoting gives every word back as it was.
  const QStringList words{"plain", "two words", "q\"uote", "$HOME", "back\\slash", "", "100%"};
  QStringList quoted;
  // The words include an empty one and one with a space, so each must be quoted well enough to
  // survive being joined by single spaces.
  for (const QString& w : words) quoted << platform::QuoteDesktopExecWord(w);
  QStringList back;
  ASSERT_TRUE(platform::SplitDesktopExec(quoted.join(' '), &back));
  EXPECT_EQ(back, words);
}

TEST(DesktopEntry, WhichEntriesAreShownOnThisDesktop) {
  // The variable is a colon-separated list, and a match with either name counts: the entry kept
  // from GNOME is hidden although ubuntu comes first.
  qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  const QString tool = MakeExecutable(vltest::MakeTempDir("bin") + "/tool");
  // Only the type is set, so the plain case also shows that an entry needs neither a name nor a
  // command to count as shown here.
  DesktopEntry base;
  base.type = "Application";
  // A TryExec with a path is checked as that file, and a bare name is looked up on PATH; either
  // one missing hides the entry.
  struct Case {
    const char* name;
    std::function<void(DesktopEntry&)> change;
    bool shown;
  } cases[] = {
      {"plain", [](DesktopEntry&) {}, true},
      {"a link", [](DesktopEntry& e) { e.type = "Link"; }, false},
      {"hidden", [](DesktopEntry& e) { e.hidden = true; }, false},
      {"no display", [](DesktopEntry& e) { e.noDisplay = true; }, false},
      {"only for another desktop", [](DesktopEntry& e) { e.onlyShowIn = {"KDE"}; }, false},
      {"only for this one, any case", [](DesktopEntry& e) { e.onlyShowIn = {"KDE", "gnome"}; }, true},
      {"not for this one", [](DesktopEntry& e) { e.notShowIn = {"GNOME"}; }, false},
      {"not for another", [](DesktopEntry& e) { e.notShowIn = {"XFCE"}; }, true},
      {"try exec found", [&](DesktopEntry& e) { e.tryExec = tool; }, true},
      {"try exec on PATH", [](DesktopEntry& e) { e.tryExec = "sh"; }, true},
      {"try exec missing", [](DesktopEntry& e) { e.tryExec = "/nonexistent/tool"; }, false},
      {"try exec no name on PATH", [](DesktopEntry& e) { e.tryExec = "no-such-tool-here"; }, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Each case changes a fresh copy, so that one case's keys do not carry over into the next.
    DesktopEntry e = base;
    t.change(e);
    EXPECT_EQ(platform::IsDesktopEntryShown(e), t.shown);
  }
}

TEST(DesktopEntry, GamesOfTheApplicationFoldersByDesktopFileId) {
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  const QString sys1 = vltest::MakeTempDir("share1"), sys2 = vltest::MakeTempDir("share2");
  // The order matters: sys1 comes before sys2, so its Maze entry must win over the older one.
  qputenv("XDG_DATA_DIRS", (sys1 + ":" + sys2).toLocal8Bit());
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  // Shared by the entries that count as games. It is appended to their own lines, so those must
  // end in a newline.
  const QByteArray game = "Type=Application\nCategories=Game;\nExec=game\n";
  WriteEntry(sys1 + "/applications/org.example.Maze.desktop", "Name=Maze\n" + game);
  WriteEntry(sys1 + "/applications/vendor/sub/race.desktop", "Name=Race\n" + game);
  // Lacks the Game category, so the scan must pass over it; the next entry is a game but only for
  // KDE.
  WriteEntry(sys1 + "/applications/office.desktop", "Name=Office\nType=Application\nExec=o\nCategories=Office;\n");
  WriteEntry(sys1 + "/applications/kde-only.desktop", "Name=K\nOnlyShowIn=KDE;\n" + game);
  // The user's own copy of an entry hides the system's, here by hiding it.
  WriteEntry(home + "/applications/org.example.Hidden.desktop", "Name=Hidden\nHidden=true\n" + game);
  WriteEntry(sys2 + "/applications/org.example.Hidden.desktop", "Name=Shown in sys\n" + game);
  // An earlier system folder's copy hides a later one's.
  WriteEntry(sys2 + "/applications/org.example.Maze.desktop", "Name=Older Maze\n" + game);
  // This id is handed to FindDesktopGames below and must therefore be missing from the result.
  WriteEntry(sys2 + "/applications/com.velmora.Playmoor.desktop", "Name=Playmoor\n" + game);
  WriteEntry(home + "/flatpak/exports/share/applications/org.flat.Pak.desktop", "Name=Pak\n" + game);

  const QStringList folders = platform::DesktopApplicationFolders();
  // Stops the test before the slice if folders are missing. Only the first four are compared,
  // since the machine may add others after them.
  ASSERT_GE(folders.size(), 4);
  EXPECT_EQ(folders.mid(0, 4), (QStringList{home + "/applications", sys1 + "/applications",
                                            sys2 + "/applications",
                                            home + "/flatpak/exports/share/applications"}));

  QStringList found;
  // Games installed system-wide through Flatpak on the test machine are left out, as they would
  // make the result depend on it.
  for (const DesktopEntry& e : platform::FindDesktopGames({"com.velmora.Playmoor.desktop"}))
    if (!e.file.startsWith("/var/lib/flatpak/")) found << e.id + "=" + e.name;
  // The order is checked too, and it is not the folder order: Pak comes before Race although its
  // folder is searched later.
  EXPECT_EQ(found, (QStringList{"org.example.Maze.desktop=Maze", "org.flat.Pak.desktop=Pak",
                                "vendor-sub-race.desktop=Race"}));
  // The id is the path below the applications folder with its slashes turned into dashes; a file
  // outside those folders has none.
  EXPECT_EQ(platform::DesktopFileId(sys1 + "/applications/vendor/sub/race.desktop"),
            QString("vendor-sub-race.desktop"));
  EXPECT_EQ(platform::DesktopFileId(vltest::MakeTempDir("elsewhere") + "/x.desktop"), QString());
}

TEST(DesktopEntry, IconsFromTheThemesAtTheSizeAsked) {
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  const QString sys = vltest::MakeTempDir("share");
  qputenv("XDG_DATA_DIRS", sys.toLocal8Bit());
  // These themes get no index file, so the sizes can only come from the folder names.
  for (const char* size : {"32x32", "128x128", "512x512"})
    ASSERT_TRUE(vltest::WriteFile(sys + "/icons/hicolor/" + size + "/apps/maze.png", "png"));
  ASSERT_TRUE(vltest::WriteFile(home + "/icons/Private/64x64/apps/maze.png", "png"));
  ASSERT_TRUE(vltest::WriteFile(home + "/icons/hicolor/48x48/apps/only-user.png", "png"));
  ASSERT_TRUE(vltest::WriteFile(sys + "/icons/hicolor/scalable/apps/vector.svg", "svg"));
  ASSERT_TRUE(vltest::WriteFile(sys + "/pixmaps/old.xpm", "xpm"));
  const QString absolute = sys + "/pics/box.jpg";
  ASSERT_TRUE(vltest::WriteFile(absolute, "jpg"));

  // The smallest picture that is large enough wins, here 128 for 100. If none is, as for 1000, the
  // largest is taken.
  EXPECT_EQ(platform::FindIconFile("maze", 100), sys + "/icons/hicolor/128x128/apps/maze.png");
  EXPECT_EQ(platform::FindIconFile("maze", 1000), sys + "/icons/hicolor/512x512/apps/maze.png");
  EXPECT_EQ(platform::FindIconFile("maze", 16), sys + "/icons/hicolor/32x32/apps/maze.png");
  // A named theme goes before hicolor even when its picture is too small: 64 is taken for 256
  // although hicolor has 512.
  EXPECT_EQ(platform::FindIconFile("maze", 256, {"Private"}), home + "/icons/Private/64x64/apps/maze.png");
  EXPECT_EQ(platform::FindIconFile("only-user"), home + "/icons/hicolor/48x48/apps/only-user.png");
  EXPECT_EQ(platform::FindIconFile("vector"), QString()) << "no raster picture of it";
  // The pixmaps folder has neither theme nor size and serves when the themes have no such icon.
  EXPECT_EQ(platform::FindIconFile("old"), sys + "/pixmaps/old.xpm");
  // An absolute path is returned as it is if the file exists; the missing one below gives an empty
  // string.
  EXPECT_EQ(platform::FindIconFile(absolute), absolute);
  EXPECT_EQ(platform::FindIconFile(sys + "/pics/missing.png"), QString());
  EXPECT_EQ(platform::FindIconFile("nothing"), QString());
}

TEST(DesktopEntry, LinuxExecutablesAreProgramsAndScriptsWithTheRunBit) {
  const QString dir = vltest::MakeTempDir("files");
  MakeExecutable(dir + "/script");
  // The literal is split after \x7f because the E would otherwise be read as another hex digit.
  MakeExecutable(dir + "/elf", QByteArray("\x7f" "ELF\x02\x01\x01", 7));
  MakeExecutable(dir + "/text", "just text\n");
  ASSERT_TRUE(vltest::WriteFile(dir + "/noexec", "#!/bin/sh\n"));
  EXPECT_TRUE(platform::IsLinuxExecutable(dir + "/script"));
  EXPECT_TRUE(platform::IsLinuxExecutable(dir + "/elf"));
  // The run bit alone is not enough, as the file starts with neither #! nor the ELF mark. The next
  // file has the right start but no run bit, and a folder is refused although folders carry such
  // bits as well.
  EXPECT_FALSE(platform::IsLinuxExecutable(dir + "/text"));
  EXPECT_FALSE(platform::IsLinuxExecutable(dir + "/noexec"));
  EXPECT_FALSE(platform::IsLinuxExecutable(dir));
}

TEST(DesktopEntry, AThemesIndexGivesItsFoldersSizesAndWhatItInherits) {
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  qputenv("XDG_DATA_DIRS", vltest::MakeTempDir("share").toLocal8Bit());
  const QString den = home + "/icons/Den";
  ASSERT_TRUE(vltest::WriteFile(den + "/index.theme",
                                "[Icon Theme]\n"
                                "Name=Den\n"
                                "Inherits=Attic\n"
                                "Directories=48x48/apps,big/apps,scalable/apps\n"
                                "ScaledDirectories=256x256@2/apps\n"
                                "\n"
                                "[48x48/apps]\nSize=48\nType=Fixed\n"
                                "[big/apps]\nSize=256\nType=Fixed\n"
                                "[256x256@2/apps]\nSize=256\nScale=2\nType=Fixed\n"
                                "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n"));
  // Attic inherits Den, which inherits Attic, so a search that finds nothing, like the one for
  // buoy, has to notice the circle to end.
  ASSERT_TRUE(vltest::WriteFile(home + "/icons/Attic/index.theme",
                                "[Icon Theme]\nInherits=Den\nDirectories=32x32/apps\n[32x32/apps]\nSize=32\n"));
  // The contents are not real pictures: the lookup has to go by name and folder alone.
  for (const char* file : {"48x48/apps/harbour.png", "big/apps/harbour.png", "256x256@2/apps/harbour.png",
                           "256x256@2/apps/pier.png", "scalable/apps/harbour.svg",
                           // not among the index's folders: never taken
                           "1024x1024/apps/harbour.png", "1024x1024/apps/buoy.png"})
    ASSERT_TRUE(vltest::WriteFile(den + "/" + file, "picture"));
  ASSERT_TRUE(vltest::WriteFile(home + "/icons/Attic/32x32/apps/attic-only.png", "picture"));
  // Den has its own harbour, so this one must not appear in the cases below; it is found only when
  // no theme is named.
  ASSERT_TRUE(vltest::WriteFile(home + "/icons/hicolor/64x64/apps/harbour.png", "picture"));

  // A folder counts as its size times its scale, so 256x256@2 serves 512. Size 124 therefore takes
  // the 256 in big, and 300 takes the scaled folder. When a scalable picture is asked for, the
  // drawing wins even at 2000, beyond its folder's MaxSize of 512.
  struct Case {
    const char* icon;
    int size;
    bool scalable;
    QString want;
  } cases[] = {
      {"harbour", 40, false, den + "/48x48/apps/harbour.png"},
      {"harbour", 124, false, den + "/big/apps/harbour.png"},  // the smallest large enough
      {"harbour", 300, false, den + "/256x256@2/apps/harbour.png"},  // 256 at scale 2
      {"harbour", 2000, false, den + "/256x256@2/apps/harbour.png"},  // none large enough: the largest
      {"harbour", 40, true, den + "/scalable/apps/harbour.svg"},
      {"harbour", 2000, true, den + "/scalable/apps/harbour.svg"},
      {"pier", 16, true, den + "/256x256@2/apps/pier.png"},  // no drawing of it: the raster one
      {"attic-only", 256, false, home + "/icons/Attic/32x32/apps/attic-only.png"},  // inherited
      {"buoy", 256, false, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.icon) + " at " + std::to_string(c.size) + (c.scalable ? " scalable" : ""));
    EXPECT_EQ(platform::FindIconFile(c.icon, c.size, {"Den"}, c.scalable), c.want);
  }
  // Without the theme named, hicolor's own.
  EXPECT_EQ(platform::FindIconFile("harbour", 256), home + "/icons/hicolor/64x64/apps/harbour.png");

  // A theme's picture names its theme and icon, so that it can be looked up again.
  QString theme, icon;
  EXPECT_TRUE(platform::ThemeIconOfFile(den + "/48x48/apps/harbour.png", &theme, &icon));
  EXPECT_EQ(theme + "|" + icon, QString("Den|harbour"));
  // No index file is written for hicolor here, yet its picture still has to be recognised.
  EXPECT_TRUE(platform::ThemeIconOfFile(home + "/icons/hicolor/64x64/apps/harbour.png", &theme, &icon));
  EXPECT_EQ(theme + "|" + icon, QString("hicolor|harbour"));
  // In turn: a picture in a folder the theme's index does not list, a file that is no picture, and
  // a path shaped like a theme's but outside the icon folders.
  for (const QString& other : {den + "/1024x1024/apps/buoy.png", den + "/index.theme",
                               vltest::MakeTempDir("pics") + "/48x48/apps/harbour.png"})
    EXPECT_FALSE(platform::ThemeIconOfFile(other, &theme, &icon)) << other.toStdString();
}
