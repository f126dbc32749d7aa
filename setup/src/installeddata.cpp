#include "setup/installeddata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cataloguecheck.h"
#include "catalogue/defaultcatalogue.h"
#include "core/autoplay.h"
#include "core/settings.h"
#include "platform/atomicfile.h"
#include "platform/classregistry.h"
#include "platform/drivemap.h"
#include "platform/fileops.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace vlplay {

const char* const kAutoexecTemplate = "C:\\Velmora\\DEFAULT.PMA";
const char* const kConfigTemplate = "C:\\Velmora\\DEFAULT.PMC";
const char* const kGameScript = "C:\\Velmora\\PMGM.BAT";
const char* const kCatalogue = "C:\\Velmora\\Data\\vlplay.mdb";
// The MS-DOS session runs in its own emulator window: ending it brings the launcher back.
const char* const kRestartCommand = "exit";

namespace {

struct StartupFile {
  const char* dosPath;
  const char* text;  // CR LF line ends, as MS-DOS expects
  bool systemFile;   // read-only, hidden and system, like MSDOS.SYS
};

const StartupFile kFiles[] = {
    {"C:\\AUTOEXEC.BAT",
     "@ECHO OFF\r\nPROMPT $P$G\r\nPATH C:\\DOS;C:\\VELMORA\r\nSET TEMP=C:\\TEMP\r\n", false},
    {"C:\\CONFIG.SYS", "FILES=40\r\nBUFFERS=20\r\nDOS=HIGH,UMB\r\nLASTDRIVE=Z\r\n", false},
    {"C:\\MSDOS.SYS",
     "[Paths]\r\nWinDir=C:\\WINDOWS\r\nWinBootDir=C:\\WINDOWS\r\nHostWinBootDrv=C\r\n\r\n"
     "[Options]\r\nBootGUI=1\r\nLogo=1\r\nBootMulti=0\r\n",
     true},
    // Start-up files for programs that run in MS-DOS mode: the AUTOEXEC template
    // calls the game script, which puts the live files back and runs the program.
    {"C:\\Velmora\\DEFAULT.PMA",
     "@ECHO OFF\r\nPROMPT $P$G\r\nPATH C:\\DOS;C:\\VELMORA\r\nSET TEMP=C:\\TEMP\r\n"
     "CALL C:\\VELMORA\\PMGM.BAT\r\n",
     false},
    {"C:\\Velmora\\DEFAULT.PMC", "FILES=40\r\nBUFFERS=30\r\nDOS=HIGH,UMB\r\n", false},
};

const char* const kPictureFolder = "C:\\Velmora\\Pictures";
const char* const kFolders[] = {"C:\\Velmora", "C:\\Velmora\\Data", kPictureFolder, "C:\\TEMP",
                                "C:\\DOS"};
// The pictures the shipped catalogue names, built into the program from res/pictures.
const char* const kShippedPictures = ":/vlplay/pictures";

// Writes a file whole or not at all: an interrupted run leaves no cut-off file behind
// that a later run would take for the user's own.
bool WriteWholeFile(const QString& host, const QByteArray& data) {
  return platform::WriteFileAtomically(host, data);
}

// Copies every shipped picture that is missing; pictures already there stay as they are.
void InstallPictures(InstallReport& r) {
  const QDir shipped(QString::fromLatin1(kShippedPictures));
  int made = 0;
  for (const QString& name : shipped.entryList(QDir::Files, QDir::Name)) {
    const QString dosPath = QStringLiteral("%1\\%2").arg(QLatin1String(kPictureFolder), name);
    if (platform::GetFileStatus(dosPath)) continue;
    const QString host = platform::DosToHostPath(dosPath);
    QFile in(shipped.filePath(name));
    if (host.isEmpty() || !in.open(QIODevice::ReadOnly) || !WriteWholeFile(host, in.readAll())) {
      r.errors << QStringLiteral("could not write %1").arg(dosPath);
      continue;
    }
    ++made;
  }
  if (made)
    r.done << QStringLiteral("%1: %2 %3")
                  .arg(QLatin1String(kPictureFolder))
                  .arg(made)
                  .arg(made == 1 ? QLatin1String("picture") : QLatin1String("pictures"));
}

// Writes the setting only when it is missing: a value the user set, the empty
// string included, stays.
void SetDefault(InstallReport& r, const StringSetting& setting, const QString& value) {
  if (setting.IsStored()) return;
  if (setting.Set(value))
    r.done << QStringLiteral("setting %1 = %2").arg(QLatin1String(setting.key), value);
  else
    r.errors << QStringLiteral("could not write the setting %1").arg(QLatin1String(setting.key));
}

// The catalogue with the four categories and the install data of known titles. A file
// that is there but is no catalogue (empty, not a database, without its tables) is
// kept aside under another name and a new one is laid out in its place.
void InstallCatalogue(InstallReport& r) {
  const QString host = platform::DosToHostPath(kCatalogue);
  if (host.isEmpty()) {
    r.errors << QStringLiteral("could not build the catalogue %1: drive C: is not mapped").arg(kCatalogue);
    return;
  }
  const CatalogueCheck before = CheckCatalogue(host);
  switch (before.state) {
    case CatalogueState::Good:
      return;
    case CatalogueState::Unusable:
      r.errors << QStringLiteral("could not check the catalogue %1 (%2): %3; it was left as it is")
                      .arg(kCatalogue, host, before.reason);
      return;
    case CatalogueState::Damaged: {
      QString why;
      const QString aside = SetCatalogueAside(host, &why);
      if (aside.isEmpty()) {
        r.errors << QStringLiteral("the catalogue %1 is damaged (%2) and could not be moved aside: %3")
                        .arg(kCatalogue, before.reason, why);
        return;
      }
      r.done << QStringLiteral("the catalogue %1 was damaged (%2); it is kept as %3")
                    .arg(kCatalogue, before.reason, aside);
      break;
    }
    case CatalogueState::Missing:
      break;
  }
  QString error;
  if (!catalogue::EnsureDefaultCatalogue(host, &error)) {
    r.errors << QStringLiteral("could not build the catalogue %1: %2").arg(kCatalogue, error);
    return;
  }
  const CatalogueCheck after = CheckCatalogue(host);
  if (after.state != CatalogueState::Good) {
    r.errors << QStringLiteral("the catalogue %1 built just now does not check: %2").arg(kCatalogue, after.reason);
    return;
  }
  r.done << QString::fromLatin1(kCatalogue);
}

const char* const kControlProgId = "VELIMAGE.VelImageCtrl.1";
const char* const kPropPageProgId = "VELIMAGE.VelImagePropPage.1";

// Every value below HKEY_CURRENT_USER\Software\Classes as "key|name=data" and every key
// as "key\", to tell whether a registration changed anything.
void DumpKey(platform::HKEY key, const QString& path, QStringList* out) {
  using namespace platform;
  out->append(path + QLatin1Char('\\'));
  QString name;
  DWORD type = 0;
  for (DWORD i = 0; RegEnumValue(key, i, &name, &type) == ERROR_SUCCESS; ++i) {
    DWORD size = 0;
    RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size);
    QByteArray data(static_cast<qsizetype>(size), '\0');
    RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    out->append(QStringLiteral("%1|%2=%3:%4").arg(path, name).arg(type).arg(QString::fromLatin1(data.toHex())));
  }
  for (DWORD i = 0; RegEnumKey(key, i, &name) == ERROR_SUCCESS; ++i) {
    HKEY sub = nullptr;
    if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    DumpKey(sub, path + QLatin1Char('\\') + name, out);
    RegCloseKey(sub);
  }
}

QStringList DumpClasses() {
  using namespace platform;
  QStringList out;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes"), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return out;
  DumpKey(key, QString(), &out);
  RegCloseKey(key);
  return out;
}

// What is wrong with the picture control's registration from library, or empty: both
// classes found by their ProgIDs, naming that library, whose file is the one registered.
QString RegistrationProblem(const QString& library) {
  using namespace platform;
  for (const char* progId : {kControlProgId, kPropPageProgId}) {
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(QString::fromLatin1(progId), &clsid)))
      return QStringLiteral("the ProgID %1 is not registered").arg(QLatin1String(progId));
    const QString path = InprocServerPath(clsid);
    if (path != library)
      return QStringLiteral("%1 names the library \"%2\"").arg(QLatin1String(progId), path);
    if (FAILED(VerifyInprocServer(clsid))) return GetLastClassErrorText();
  }
  return QString();
}

// Registers the picture control from library on every run: a run cut short may have
// written only part of the entries, and the entry point writes the same values again
// safely. Then reads the registration back.
void RegisterPictureControl(InstallReport& r, const QString& requested) {
  const QFileInfo info(requested);
  if (!info.isFile()) {
    r.errors << QStringLiteral("the picture control module %1 does not exist").arg(requested);
    return;
  }
  // The module registers itself under the path it was loaded from, with links resolved.
  const QString library = info.canonicalFilePath();
  const QStringList before = DumpClasses();
  const platform::HRESULT hr = platform::RegisterServer(library);
  if (platform::FAILED(hr)) {
    r.errors << QStringLiteral("could not register the picture control %1 (0x%2): %3")
                    .arg(library)
                    .arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'))
                    .arg(platform::GetLastClassErrorText());
    return;
  }
  const QString problem = RegistrationProblem(library);
  if (!problem.isEmpty()) {
    r.errors << QStringLiteral("the picture control's registration from %1 does not read back: %2")
                    .arg(library, problem);
    return;
  }
  if (DumpClasses() != before) r.done << QStringLiteral("picture control registered from %1").arg(library);
}

// The shell's autorun mask with the system's default, 95 00 00 00, when it is missing;
// a value that is there, of whatever type, is the user's.
void EnsureAutoRunMask(InstallReport& r) {
  using namespace platform;
  const QString path = QStringLiteral("%1\\%2").arg(kPoliciesKey, kExplorerSubKey);
  HKEY key = nullptr;
  LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                           nullptr, &key, nullptr);
  if (rc == ERROR_SUCCESS) {
    DWORD size = 0;
    rc = RegQueryValueEx(key, kNoDriveTypeAutoRun, nullptr, nullptr, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND) {
      const BYTE mask[4] = {BYTE(kDefaultAutoRun), 0, 0, 0};
      rc = RegSetValueEx(key, kNoDriveTypeAutoRun, 0, REG_BINARY, mask, sizeof mask);
      if (rc == ERROR_SUCCESS)
        r.done << QStringLiteral("%1 = 95 00 00 00").arg(kNoDriveTypeAutoRun);
    }
    RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS)
    r.errors << QStringLiteral("could not write the setting %1").arg(kNoDriveTypeAutoRun);
}

}  // namespace

QString FindPictureControlModule(const QString& programDir, QStringList* tried) {
  const QDir dir(programDir);
  QString found;
  for (const char* relative : {VL_INSTALLED_MODULE_DIR, VL_BUILD_MODULE_DIR}) {
    const QString path = QDir::cleanPath(dir.absoluteFilePath(QLatin1String(relative) + QLatin1Char('/') +
                                                              QLatin1String(VL_MODULE_FILE_NAME)));
    if (tried) *tried << path;
    if (found.isEmpty() && QFileInfo(path).isFile()) found = path;
  }
  return found;
}

InstallReport InstallDefaultData(const InstallOptions& options) {
  InstallReport r;

  for (const char* folder : kFolders) {
    const QString host = platform::DosToHostPath(folder);
    if (host.isEmpty() || (!QFile::exists(host) && !platform::CreateDirectory(folder) &&
                           !QFile::exists(host)))
      r.errors << QStringLiteral("could not make the folder %1").arg(folder);
  }
  InstallPictures(r);

  for (const auto& file : kFiles) {
    if (platform::GetFileStatus(file.dosPath)) continue;
    const QString host = platform::DosToHostPath(file.dosPath);
    // Whole or not at all: a cut-off start-up file would be taken for the user's own
    // by every later run.
    if (host.isEmpty() || !WriteWholeFile(host, QByteArray(file.text))) {
      r.errors << QStringLiteral("could not write %1").arg(file.dosPath);
      continue;
    }
    if (file.systemFile)
      platform::SetFileAttributes(file.dosPath, platform::FILE_ATTRIBUTE_READONLY |
                                                    platform::FILE_ATTRIBUTE_HIDDEN |
                                                    platform::FILE_ATTRIBUTE_SYSTEM);
    r.done << QString::fromLatin1(file.dosPath);
  }

  InstallCatalogue(r);

  SetDefault(r, settings::AutoexecFile, kAutoexecTemplate);
  SetDefault(r, settings::ConfigFile, kConfigTemplate);
  SetDefault(r, settings::GameScriptFile, kGameScript);
  SetDefault(r, settings::RestartProgram, kRestartCommand);

  if (!options.velimageLibrary.isEmpty())
    RegisterPictureControl(r, QFileInfo(options.velimageLibrary).absoluteFilePath());

  if (options.autoRunMask) EnsureAutoRunMask(r);

  r.ok = r.errors.isEmpty();
  return r;
}

}  // namespace vlplay
