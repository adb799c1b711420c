/*
 * Builds the key tables of the two settings files once and converts each value between the record
 * and its text form. Every key reaches its place in the record either through a member pointer on
 * SettingsRecord, through an ActionEnabled index, or through a key action index plus a member
 * pointer on KeyActionRecord. FormatSettingsValue and ApplySettingsValue find that place through
 * IntField and TextField, then pick the conversion by ValueForm. The tables live in function-local
 * statics, so they are built on the first call and shared read-only afterwards.
 */
#include "settings/SettingsKeys.h"

#include "base/Numbers.h"

namespace {

// A key of the VERSION section whose text is written as given; ApplySettingsValue ignores whatever
// is read for it.
SettingsFileKey Fixed(std::wstring_view name, std::wstring_view text) {
    SettingsFileKey key;
    key.section = kSectionVersion;
    key.name = std::wstring(name);
    key.form = ValueForm::Fixed;
    key.fixedText = text;
    return key;
}

SettingsFileKey Common(std::wstring_view name, ValueForm form, int32_t SettingsRecord::*field) {
    SettingsFileKey key;
    key.section = kSectionCommon;
    key.name = std::wstring(name);
    key.form = form;
    key.recordInt = field;
    return key;
}

SettingsFileKey CommonText(std::wstring_view name, std::wstring SettingsRecord::*field) {
    SettingsFileKey key;
    key.section = kSectionCommon;
    key.name = std::wstring(name);
    key.form = ValueForm::Text;
    key.recordText = field;
    return key;
}

// The name counts key actions from 1 and the index from 0, so ("KeyText", 3) gives "KeyText_3" and
// KeyActions[2]. The caller adds keyInt or keyText; a VirtualKey key keeps neither, because both
// converters reach its VirtualKey member directly.
SettingsFileKey KeyActionKey(std::wstring_view stem, int k, ValueForm form) {
    SettingsFileKey key;
    key.section = kSectionKeys;
    key.name = NumberedKeyName(stem, k);
    key.form = form;
    key.keyAction = k - 1;
    return key;
}

// The push order is the write order of the file, so moving a push_back changes the layout of
// SETTINGS2.DAT.
std::vector<SettingsFileKey> MakeSettingsFileKeys() {
    using R = SettingsRecord;
    using K = KeyActionRecord;
    std::vector<SettingsFileKey> keys;
    keys.push_back(Fixed(L"AppName", kAppNameValue));
    keys.push_back(Fixed(L"AppVersion", kAppVersionValue));

    keys.push_back(Common(L"AutoClickTime", ValueForm::Integer, &R::AutoClickTime));
    keys.push_back(Common(L"CursorMoveRange", ValueForm::Integer, &R::CursorMoveRange));
    keys.push_back(Common(L"DlgPosX", ValueForm::Integer, &R::DlgPosX));
    keys.push_back(Common(L"DlgPosY", ValueForm::Integer, &R::DlgPosY));
    keys.push_back(Common(L"ViewMode", ValueForm::Integer, &R::ViewMode));
    keys.push_back(CommonText(L"DesignName", &R::DesignName));
    keys.push_back(Common(L"Zoom", ValueForm::Integer, &R::Zoom));
    const struct {
        const wchar_t* name;
        int32_t R::*field;
    } flags[] = {
        {L"bPauseMode", &R::bPauseMode},
        {L"bShowDynamicLeft", &R::bShowDynamicLeft},
        {L"bShowDynamicRight", &R::bShowDynamicRight},
        {L"bShowDynamicTop", &R::bShowDynamicTop},
        {L"bShowDynamicBottom", &R::bShowDynamicBottom},
        {L"bDynamicViewLeft", &R::bDynamicViewLeft},
        {L"bDynamicViewTop", &R::bDynamicViewTop},
        {L"bDynamicViewRight", &R::bDynamicViewRight},
        {L"bDynamicViewBottom", &R::bDynamicViewBottom},
        {L"bRepeatClick", &R::bRepeatClick},
        {L"bOnlyTorvex", &R::bOnlyTorvex},
        {L"bAutoRun", &R::bAutoRun},
        {L"bStartWithLeftClick", &R::bStartWithLeftClick},
        {L"bAll2Off", &R::bAll2Off},
        {L"bAll2LClick", &R::bAll2LClick},
        {L"bDbl2LClick", &R::bDbl2LClick},
        {L"bAutoClickPreView", &R::bAutoClickPreView},
        {L"bClickBeep", &R::bClickBeep},
    };
    for (const auto& flag : flags) keys.push_back(Common(flag.name, ValueForm::Flag, flag.field));
    // ActionEnabled_n keys have no member pointer, only actionIndex n-1, which IntField turns into
    // an element of ActionEnabled.
    for (int n = 1; n <= kActionButtonCount; ++n) {
        SettingsFileKey key;
        key.section = kSectionCommon;
        key.name = NumberedKeyName(L"ActionEnabled", n);
        key.form = ValueForm::Number;
        key.actionIndex = n - 1;
        keys.push_back(std::move(key));
    }

    // Keys are grouped by action: all seven of action 1 (four flags, KeyText, RepeatInterval,
    // VirtualKey), then all seven of action 2, and so on.
    for (int k = 1; k <= kKeyActionCount; ++k) {
        const struct {
            const wchar_t* stem;
            int32_t K::*field;
        } keyFlags[] = {
            {L"bAlt", &K::bAlt},
            {L"bControl", &K::bControl},
            {L"bKeyRepeat", &K::bKeyRepeat},
            {L"bShift", &K::bShift},
        };
        for (const auto& flag : keyFlags) {
            SettingsFileKey key = KeyActionKey(flag.stem, k, ValueForm::Flag);
            key.keyInt = flag.field;
            keys.push_back(std::move(key));
        }
        SettingsFileKey text = KeyActionKey(L"KeyText", k, ValueForm::Text);
        text.keyText = &K::KeyText;
        keys.push_back(std::move(text));
        SettingsFileKey interval = KeyActionKey(L"RepeatInterval", k, ValueForm::Integer);
        interval.keyInt = &K::RepeatInterval;
        keys.push_back(std::move(interval));
        keys.push_back(KeyActionKey(L"VirtualKey", k, ValueForm::VirtualKey));
    }
    return keys;
}

std::vector<SettingsFileKey> MakeOptionsFileKeys() {
    using R = SettingsRecord;
    return {
        Fixed(L"AppName", kAppNameValue),
        Fixed(L"AppVersion", kAppVersionValue),
        Common(L"ShowConfigButton", ValueForm::OptionFlag, &R::ShowConfigButton),
        Common(L"BeepClick", ValueForm::OptionFlag, &R::BeepClick),
        Common(L"WaitRepeatClick", ValueForm::OptionFlag, &R::WaitRepeatClick),
        Common(L"KeyPressTime", ValueForm::Integer, &R::KeyPressTime),
        Common(L"MousePressTime", ValueForm::Integer, &R::MousePressTime),
    };
}

// The 32-bit field behind a key, or nullptr for text, virtual-key and
// fixed keys; Record is SettingsRecord, const or not.
template <typename Record>
auto IntField(const SettingsFileKey& key, Record& record) -> decltype(&record.AutoClickTime) {
    // Tried in order: a record member, then an ActionEnabled element, then a key action member. A
    // VirtualKey key has keyAction set but no keyInt, so it falls through to nullptr. The return
    // type follows the constness of Record, so one template serves both the writer and the reader.
    if (key.recordInt) return &(record.*key.recordInt);
    if (key.actionIndex >= 0) return &record.ActionEnabled[static_cast<size_t>(key.actionIndex)];
    if (key.keyAction >= 0 && key.keyInt)
        return &(record.KeyActions[static_cast<size_t>(key.keyAction)].*key.keyInt);
    return nullptr;
}

template <typename Record>
auto TextField(const SettingsFileKey& key, Record& record) -> decltype(&record.DesignName) {
    // Same search for text: a record member first, then a text member of the indexed key action.
    if (key.recordText) return &(record.*key.recordText);
    if (key.keyAction >= 0 && key.keyText)
        return &(record.KeyActions[static_cast<size_t>(key.keyAction)].*key.keyText);
    return nullptr;
}

}  // namespace

const std::vector<SettingsFileKey>& SettingsFileKeys() {
    // Built on the first call; the language makes this static initialization happen once even with
    // concurrent callers.
    static const std::vector<SettingsFileKey> keys = MakeSettingsFileKeys();
    return keys;
}

const std::vector<SettingsFileKey>& OptionsFileKeys() {
    static const std::vector<SettingsFileKey> keys = MakeOptionsFileKeys();
    return keys;
}

std::wstring NumberedKeyName(std::wstring_view stem, int number) {
    // For example ("VirtualKey", 5) gives "VirtualKey_5".
    return std::wstring(stem) + L"_" + std::to_wstring(number);
}

std::wstring FormatSettingsValue(const SettingsFileKey& key, const SettingsRecord& record) {
    switch (key.form) {
    case ValueForm::Fixed:
        return std::wstring(key.fixedText);
    case ValueForm::Text:
        return *TextField(key, record);
    case ValueForm::VirtualKey: {
        const uint8_t code = record.KeyActions[static_cast<size_t>(key.keyAction)].VirtualKey;
        // The byte is written as a signed number, so 200 becomes "-56"; ApplySettingsValue masks
        // the read value to its low 8 bits, turning -56 back into 200.
        return std::to_wstring(static_cast<int>(static_cast<int8_t>(code)));
    }
    case ValueForm::Flag:
    case ValueForm::OptionFlag:
        // Any nonzero value is written as "1", so a stored 5 reads back as 1.
        return *IntField(key, record) != 0 ? L"1" : L"0";
    case ValueForm::Integer:
    case ValueForm::Number:
        // Number writes the stored value unchanged, so an ActionEnabled of 2 is written "2" but
        // read back as 1.
        return std::to_wstring(*IntField(key, record));
    }
    // Reached only by a form value outside the listed enumerators.
    return {};
}

void ApplySettingsValue(const SettingsFileKey& key, std::wstring_view value, SettingsRecord& record) {
    // An empty value leaves the field as it was, so the record's current value stands in for a key
    // that yields no text.
    if (value.empty() || key.form == ValueForm::Fixed) return;
    switch (key.form) {
    case ValueForm::Text:
        *TextField(key, record) = std::wstring(value);
        return;
    case ValueForm::VirtualKey:
        record.KeyActions[static_cast<size_t>(key.keyAction)].VirtualKey =
            static_cast<uint8_t>(static_cast<uint32_t>(ReadNumberLikeWtoi(value)) & 0xFFu);
        return;
    case ValueForm::Flag:
    case ValueForm::Number:
        *IntField(key, record) = ReadNumberLikeWtoi(value) != 0 ? 1 : 0;
        return;
    case ValueForm::Integer:
    case ValueForm::OptionFlag:
        *IntField(key, record) = ReadNumberLikeWtoi(value);
        return;
    // Already handled by the early return; listed so that the switch covers every enumerator.
    case ValueForm::Fixed:
        return;
    }
}
