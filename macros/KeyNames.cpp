/*
 * Turns macro key codes into the text of the macro page's event list. A 256-entry table indexed by
 * code is built at compile time from the letters, the digits and a list of named codes. keyName
 * looks a code up there, then falls back to the caller's typed text, then to a placeholder in the
 * chosen language. eventLineText puts an arrow before the name for a press or release.
 * addEventLines writes a delay line and an event line into an EventListSink and updates the
 * counters and the selection.
 */
#include "macros/KeyNames.h"

#include <array>

namespace vux {

namespace {

// Every code with a name; letters and digits are filled in below.
struct NamedKey {
    uint8_t code;
    const char* name;
};

// These entries are written after the letters and digits, so an entry here would replace a letter
// or digit name; the codes listed lie outside 48..57 and 65..90.
constexpr NamedKey kNamedKeys[] = {
    {8, "BACK"},       {9, "TAB"},         {12, "CLEAR"},      {13, "RETURN"},
    {16, "SHIFT"},     {17, "CONTROL"},    {18, "MENU"},       {19, "PAUSE"},
    {20, "CAPITAL"},   {21, "KANA"},       {23, "JUNJA"},      {24, "FINAL"},
    {25, "HANJA"},     {27, "ESCAPE"},     {28, "CONVERT"},    {29, "NONCONVERT"},
    {30, "ACCEPT"},    {31, "MODECHANGE"}, {32, "SPACE"},      {33, "PRIOR"},
    {34, "NEXT"},      {35, "END"},        {36, "HOME"},       {37, "LEFT"},
    {38, "UP"},        {39, "RIGHT"},      {40, "DOWN"},       {41, "SELECT"},
    {42, "PRINT"},     {43, "EXECUTE"},    {44, "SNAPSHOT"},   {45, "INSERT"},
    {46, "DELETE"},    {47, "HELP"},       {91, "LWIN"},       {92, "RWIN"},
    {93, "APPS"},      {95, "SLEEP"},      {96, "NUMPAD0"},    {97, "NUMPAD1"},
    {98, "NUMPAD2"},   {99, "NUMPAD3"},    {100, "NUMPAD4"},   {101, "NUMPAD5"},
    {102, "NUMPAD6"},  {103, "NUMPAD7"},   {104, "NUMPAD8"},   {105, "NUMPAD9"},
    {106, "MULTIPLY"}, {107, "ADD"},       {108, "SEPARATOR"}, {109, "SUBTRACT"},
    {110, "DECIMAL"},  {111, "DIVIDE"},    {112, "F1"},        {113, "F2"},
    {114, "F3"},       {115, "F4"},        {116, "F5"},        {117, "F6"},
    {118, "F7"},       {119, "F8"},        {120, "F9"},        {121, "F10"},
    {122, "F11"},      {123, "F12"},       {124, "F13"},       {125, "F14"},
    {126, "F15"},      {127, "F16"},       {128, "F17"},       {129, "F18"},
    {130, "F19"},      {131, "F20"},       {132, "F21"},       {133, "F22"},
    {134, "F23"},      {135, "F24"},       {144, "NUMLOCK"},   {145, "SCROLL"},
    {160, "LSHIFT"},   {161, "RSHIFT"},    {162, "LCONTROL"},  {163, "RCONTROL"},
    {164, "LMENU"},    {165, "RMENU"},     {186, ";:"},        {187, "+"},
    {188, ","},        {189, "-"},         {190, "."},         {191, "/?"},
    {192, "`~"},       {219, "[{"},        {220, "\\|"},       {221, "]}"},
    {222, " ' "},      {240, "Left_Key"},  {241, "Right_Key"}, {242, "Middle_Key"},
};

// kLetters[c] goes to code 65 + c, so "C" (c = 2) sits at 67.
constexpr const char* kLetters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                      "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                      "S", "T", "U", "V", "W", "X", "Y", "Z"};
// kDigits[c] goes to code 48 + c, so "7" sits at 55.
constexpr const char* kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// One entry per code, nullptr where a code has no name.
constexpr std::array<const char*, 256> kKeyNameTable = [] {
    // Value-initialized: every code not filled below stays nullptr, which keyName and
    // addEventLines read as "no name".
    std::array<const char*, 256> table{};
    for (int c = 0; c < 26; ++c)
        table[65 + c] = kLetters[c];
    for (int c = 0; c < 10; ++c)
        table[48 + c] = kDigits[c];
    for (const NamedKey& key : kNamedKeys)
        table[key.code] = key.name;
    return table;
}();

} // namespace

// A uint8_t code is always 0..255, so indexing the 256-entry table cannot go out of range.
QString keyName(uint8_t code, bool english, const QString& typed) {
    if (const char* name = kKeyNameTable[code])
        return QString::fromLatin1(name);
    if (!typed.isEmpty())
        return typed;
    // Reached only when the table has no name and no typed text was given.
    return english ? QStringLiteral("Not Available") : QStringLiteral("不可录制");
}

// Formats the wait as an unsigned decimal after four spaces, so 120 gives "    120ms".
QString delayLineText(uint16_t ms) {
    return QStringLiteral("    %1ms").arg(unsigned{ms});
}

QString eventLineText(MacroEvent e, bool english, const QString& typed) {
    const QString name = keyName(e.keyCode, english, typed);
    switch (e.action) {
    case kActionDown:
        return QStringLiteral("[↓]") + name;
    case kActionUp:
        return QStringLiteral("[↑]") + name;
    // Any action other than press or release shows the bare name, with no arrow.
    default:
        return name;
    }
}

void addEventLines(EventListSink& list, EventLineCounters& counters, const MacroSlot& macro,
                   int event, bool english, EventListSelection selection) {
    // Event numbers outside the slot's event arrays append nothing, so a caller can pass any int.
    if (event < 0 || event >= kMacroEventCapacity)
        return;
    if (event > 0)
        list.appendLine(delayLineText(macro.delays[event - 1]));
    const MacroEvent e = macro.events[event];
    // Only presses and releases are counted; other actions still get a line.
    if (e.action == kActionDown)
        ++counters.downLines;
    else if (e.action == kActionUp)
        ++counters.upLines;
    // Only a key the table cannot name is asked what it types.
    const QString typed = kKeyNameTable[e.keyCode] ? QString() : list.typedText(e.keyCode);
    list.appendLine(eventLineText(e, english, typed));
    list.requestRepaint();
    // While recording, the line just appended (the newest) is selected; otherwise the owner's
    // selectedLine is kept.
    list.setSelection(selection.recording ? list.lineCount() - 1 : selection.selectedLine);
}

} // namespace vux
