-- The catalogue shipped with Playmoor: the four categories and install data for
-- known titles. vlsetup runs this script on a new catalogue file (the tables come
-- from the program's own schema); titles are not installed until the install
-- wizard installs them.

INSERT INTO [Contents] ([Category], [Title], [Bitmap]) VALUES
  (0, 'Games', 'C:\Velmora\Pictures\games.bmp'),
  (1, 'Learning', 'C:\Velmora\Pictures\learning.bmp'),
  (2, 'Family', 'C:\Velmora\Pictures\family.bmp'),
  (3, 'Tools', 'C:\Velmora\Pictures\tools.bmp');

INSERT INTO [Execute] ([Publisher], [Title], [Bitmap], [Exec Path], [CD Title], [Command Line],
  [CD Check Path], [CD Autodetect], [Default Start], [DOS Game], [Install Program],
  [Install Readme], [Install Media]) VALUES
  ('Brightwater Interactive', 'Harbour Lights', 'C:\Velmora\Pictures\harbourl.bmp', 'C:\GAMES\HARBOURL\HARBOURL.EXE', 'Harbour Lights CD', '', 'D:\HARBOURL.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Brightwater Interactive', 'Stormglass Rally', 'C:\Velmora\Pictures\stormgla.bmp', 'C:\GAMES\STORMGLA\STORMGLA.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Brightwater Interactive', 'The Lantern Keeper', 'C:\Velmora\Pictures\thelante.bmp', 'C:\GAMES\THELANTE\THELANTE.EXE', 'The Lantern Keeper CD', '', 'D:\THELANTE.DAT', 1, 1, 0, 'D:\INSTALL\THELANTE\SETUP.EXE', 'D:\README.TXT', 2),
  ('Brightwater Interactive', 'Skiff Racer 2', 'C:\Velmora\Pictures\skiffrac.bmp', 'C:\GAMES\SKIFFRAC\SKIFFRAC.EXE', 'Skiff Racer 2 CD', '', 'D:\SKIFFRAC.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Brightwater Interactive', 'Tidepool Tales', 'C:\Velmora\Pictures\tidepool.bmp', 'C:\GAMES\TIDEPOOL\TIDEPOOL.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Brightwater Interactive', 'Marrowgate Mysteries', 'C:\Velmora\Pictures\marrowga.bmp', 'C:\GAMES\MARROWGA\MARROWGA.EXE', 'Marrowgate Mysteries CD', '', 'D:\MARROWGA.DAT', 1, 1, 0, 'D:\INSTALL\MARROWGA\SETUP.EXE', 'D:\README.TXT', 2),
  ('Copperfield Learning', 'Number Garden', 'C:\Velmora\Pictures\numberga.bmp', 'C:\GAMES\NUMBERGA\NUMBERGA.EXE', 'Number Garden CD', '', 'D:\NUMBERGA.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Copperfield Learning', 'Word Orchard', 'C:\Velmora\Pictures\wordorch.bmp', 'C:\GAMES\WORDORCH\WORDORCH.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Copperfield Learning', 'Atlas of Tiny Worlds', 'C:\Velmora\Pictures\atlasoft.bmp', 'C:\GAMES\ATLASOFT\ATLASOFT.EXE', 'Atlas of Tiny Worlds CD', '', 'D:\ATLASOFT.DAT', 1, 1, 0, 'D:\INSTALL\ATLASOFT\SETUP.EXE', 'D:\README.TXT', 2),
  ('Copperfield Learning', 'Sums with Sprocket', 'C:\Velmora\Pictures\sumswith.bmp', 'C:\GAMES\SUMSWITH\SUMSWITH.EXE', 'Sums with Sprocket CD', '', 'D:\SUMSWITH.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Copperfield Learning', 'Clockwork Spelling', 'C:\Velmora\Pictures\clockwor.bmp', 'C:\GAMES\CLOCKWOR\CLOCKWOR.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Copperfield Learning', 'The Weather Workshop', 'C:\Velmora\Pictures\theweath.bmp', 'C:\GAMES\THEWEATH\THEWEATH.EXE', 'The Weather Workshop CD', '', 'D:\THEWEATH.DAT', 1, 1, 0, 'D:\INSTALL\THEWEATH\SETUP.EXE', 'D:\README.TXT', 2),
  ('Nimbus Softworks', 'Cloudhopper', 'C:\Velmora\Pictures\cloudhop.bmp', 'C:\GAMES\CLOUDHOP\CLOUDHOP.EXE', 'Cloudhopper CD', '', 'D:\CLOUDHOP.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Nimbus Softworks', 'Nimbus Chess Deluxe', 'C:\Velmora\Pictures\nimbusch.bmp', 'C:\GAMES\NIMBUSCH\NIMBUSCH.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Nimbus Softworks', 'Paper Planes', 'C:\Velmora\Pictures\paperpla.bmp', 'C:\GAMES\PAPERPLA\PAPERPLA.EXE', 'Paper Planes CD', '', 'D:\PAPERPLA.DAT', 1, 1, 0, 'D:\INSTALL\PAPERPLA\SETUP.EXE', 'D:\README.TXT', 2),
  ('Nimbus Softworks', 'Orbit Jumper', 'C:\Velmora\Pictures\orbitjum.bmp', 'C:\GAMES\ORBITJUM\ORBITJUM.EXE', 'Orbit Jumper CD', '', 'D:\ORBITJUM.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Nimbus Softworks', 'Starling Solitaire', 'C:\Velmora\Pictures\starling.bmp', 'C:\GAMES\STARLING\STARLING.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Nimbus Softworks', 'Gridlock Garage', 'C:\Velmora\Pictures\gridlock.bmp', 'C:\GAMES\GRIDLOCK\GRIDLOCK.EXE', 'Gridlock Garage CD', '', 'D:\GRIDLOCK.DAT', 1, 1, 0, 'D:\INSTALL\GRIDLOCK\SETUP.EXE', 'D:\README.TXT', 2),
  ('Tallowmere Games', 'Dungeons of Tallowmere', 'C:\Velmora\Pictures\dungeons.bmp', 'C:\GAMES\DUNGEONS\DUNGEONS.EXE', 'Dungeons of Tallowmere CD', '', 'D:\DUNGEONS.DAT', 1, 1, 1, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Tallowmere Games', 'Candle & Crypt', 'C:\Velmora\Pictures\candlecr.bmp', 'C:\GAMES\CANDLECR\CANDLECR.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Tallowmere Games', 'Iron Moth', 'C:\Velmora\Pictures\ironmoth.bmp', 'C:\GAMES\IRONMOTH\IRONMOTH.EXE', 'Iron Moth CD', '', 'D:\IRONMOTH.DAT', 1, 1, 1, 'D:\INSTALL\IRONMOTH\SETUP.EXE', 'D:\README.TXT', 2),
  ('Tallowmere Games', 'Thornwick Raiders', 'C:\Velmora\Pictures\thornwic.bmp', 'C:\GAMES\THORNWIC\THORNWIC.EXE', 'Thornwick Raiders CD', '', 'D:\THORNWIC.DAT', 1, 1, 1, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Tallowmere Games', 'Barrow Deep', 'C:\Velmora\Pictures\barrowde.bmp', 'C:\GAMES\BARROWDE\BARROWDE.EXE', '', '', '', 0, 1, 1, 'A:\INSTALL.EXE', '', 1),
  ('Tallowmere Games', 'The Sunken Bell', 'C:\Velmora\Pictures\thesunke.bmp', 'C:\GAMES\THESUNKE\THESUNKE.EXE', 'The Sunken Bell CD', '', 'D:\THESUNKE.DAT', 1, 1, 0, 'D:\INSTALL\THESUNKE\SETUP.EXE', 'D:\README.TXT', 2),
  ('Quillstone Publishing', 'Quill''s Crossword Parlour', 'C:\Velmora\Pictures\quillscr.bmp', 'C:\GAMES\QUILLSCR\QUILLSCR.EXE', 'Quill''s Crossword Parlour CD', '', 'D:\QUILLSCR.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Quillstone Publishing', 'Family Recipe Box', 'C:\Velmora\Pictures\familyre.bmp', 'C:\GAMES\FAMILYRE\FAMILYRE.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Quillstone Publishing', 'Home Budget Helper', 'C:\Velmora\Pictures\homebudg.bmp', 'C:\GAMES\HOMEBUDG\HOMEBUDG.EXE', 'Home Budget Helper CD', '', 'D:\HOMEBUDG.DAT', 1, 1, 0, 'D:\INSTALL\HOMEBUDG\SETUP.EXE', 'D:\README.TXT', 2),
  ('Quillstone Publishing', 'Garden Planner 95', 'C:\Velmora\Pictures\gardenpl.bmp', 'C:\GAMES\GARDENPL\GARDENPL.EXE', 'Garden Planner 95 CD', '', 'D:\GARDENPL.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Quillstone Publishing', 'Storybook Studio', 'C:\Velmora\Pictures\storyboo.bmp', 'C:\GAMES\STORYBOO\STORYBOO.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Quillstone Publishing', 'Puzzle Post', 'C:\Velmora\Pictures\puzzlepo.bmp', 'C:\GAMES\PUZZLEPO\PUZZLEPO.EXE', 'Puzzle Post CD', '', 'D:\PUZZLEPO.DAT', 1, 1, 0, 'D:\INSTALL\PUZZLEPO\SETUP.EXE', 'D:\README.TXT', 2),
  ('Red Heron Studios', 'Heron''s Flight', 'C:\Velmora\Pictures\heronsfl.bmp', 'C:\GAMES\HERONSFL\HERONSFL.EXE', 'Heron''s Flight CD', '', 'D:\HERONSFL.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Red Heron Studios', 'Marsh Patrol', 'C:\Velmora\Pictures\marshpat.bmp', 'C:\GAMES\MARSHPAT\MARSHPAT.EXE', '', '', '', 0, 1, 1, 'A:\INSTALL.EXE', '', 1),
  ('Red Heron Studios', 'Reedbed Racing', 'C:\Velmora\Pictures\reedbedr.bmp', 'C:\GAMES\REEDBEDR\REEDBEDR.EXE', 'Reedbed Racing CD', '', 'D:\REEDBEDR.DAT', 1, 1, 0, 'D:\INSTALL\REEDBEDR\SETUP.EXE', 'D:\README.TXT', 2),
  ('Red Heron Studios', 'Lily Pad Leap', 'C:\Velmora\Pictures\lilypadl.bmp', 'C:\GAMES\LILYPADL\LILYPADL.EXE', 'Lily Pad Leap CD', '', 'D:\LILYPADL.DAT', 1, 1, 0, 'D:\SETUP.EXE', 'D:\README.TXT', 0),
  ('Red Heron Studios', 'Fenland Fortress', 'C:\Velmora\Pictures\fenlandf.bmp', 'C:\GAMES\FENLANDF\FENLANDF.EXE', '', '', '', 0, 1, 0, 'A:\INSTALL.EXE', '', 1),
  ('Red Heron Studios', 'Kingfisher Cup', 'C:\Velmora\Pictures\kingfish.bmp', 'C:\GAMES\KINGFISH\KINGFISH.EXE', 'Kingfisher Cup CD', '', 'D:\KINGFISH.DAT', 1, 1, 0, 'D:\INSTALL\KINGFISH\SETUP.EXE', 'D:\README.TXT', 2);

-- New entries come last in the user order.
UPDATE [Execute] SET [User Order] = [Unique];
