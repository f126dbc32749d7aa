#include "vlremote/cecmap.h"

namespace vlremote {
namespace {

// CEC user control codes and the input key each one is. Keys with a kernel name of
// their own get it, so that the built-in key map and a user's map for an infrared
// remote work for the television's remote as well.
const struct {
  unsigned code;
  const char* name;
} kCecKeys[] = {
    {0x00, "KEY_SELECT"},      {0x01, "KEY_UP"},          {0x02, "KEY_DOWN"},
    {0x03, "KEY_LEFT"},        {0x04, "KEY_RIGHT"},
    {0x09, "KEY_HOME"},        // root menu
    {0x0A, "KEY_SETUP"},       // setup menu
    {0x0B, "KEY_MENU"},        // contents menu
    {0x0D, "KEY_EXIT"},        {0x11, "KEY_DVD"},
    {0x20, "KEY_NUMERIC_0"},   {0x21, "KEY_NUMERIC_1"},   {0x22, "KEY_NUMERIC_2"},
    {0x23, "KEY_NUMERIC_3"},   {0x24, "KEY_NUMERIC_4"},   {0x25, "KEY_NUMERIC_5"},
    {0x26, "KEY_NUMERIC_6"},   {0x27, "KEY_NUMERIC_7"},   {0x28, "KEY_NUMERIC_8"},
    {0x29, "KEY_NUMERIC_9"},   {0x2B, "KEY_ENTER"},       {0x2C, "KEY_CLEAR"},
    {0x30, "KEY_CHANNELUP"},   {0x31, "KEY_CHANNELDOWN"},
    {0x32, "KEY_LAST"},        // previous channel
    {0x34, "KEY_VIDEO"},       // input select
    {0x35, "KEY_INFO"},        {0x36, "KEY_HELP"},        {0x37, "KEY_PAGEUP"},
    {0x38, "KEY_PAGEDOWN"},    {0x40, "KEY_POWER"},       {0x41, "KEY_VOLUMEUP"},
    {0x42, "KEY_VOLUMEDOWN"},  {0x43, "KEY_MUTE"},        {0x44, "KEY_PLAY"},
    {0x45, "KEY_STOP"},        {0x46, "KEY_PAUSE"},       {0x47, "KEY_RECORD"},
    {0x48, "KEY_REWIND"},      {0x49, "KEY_FASTFORWARD"}, {0x4A, "KEY_EJECTCD"},
    {0x4B, "KEY_NEXT"},        // forward
    {0x4C, "KEY_PREVIOUS"},    // backward
    {0x53, "KEY_EPG"},         // electronic programme guide
    {0x71, "KEY_BLUE"},        // F1
    {0x72, "KEY_RED"},         // F2
    {0x73, "KEY_GREEN"},       // F3
    {0x74, "KEY_YELLOW"},      // F4
    {0x91, "KEY_BACK"},        // return
    {0x96, "KEY_LIST"},        // channel list
};

}  // namespace

QString CecKeyName(unsigned code) {
  for (const auto& k : kCecKeys)
    if (k.code == code) return QString::fromLatin1(k.name);
  return QStringLiteral("CEC_") + QString::number(code & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

bool CCecKeyTracker::Report(unsigned code, unsigned duration, bool* repeat) {
  if (duration != 0) {  // let go
    if (m_down == int(code)) m_down = -1;
    return false;
  }
  *repeat = m_down == int(code);
  m_down = int(code);
  return true;
}

}  // namespace vlremote
