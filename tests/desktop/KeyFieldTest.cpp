// The key field at opening: the default key goes in, and Encrypt follows the
// key rule for it, whether or not the field tells of a change (a real
// field set to the text it holds tells of none).
#include "FakeFront.h"

#include "desktop/MainDialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// A key field as the widgets are: setting it to another text runs the
// front's change handler, setting it to its own text runs nothing.
struct FakeKeyField {
    std::string text;
    std::vector<bool> encryptStates; // each time Encrypt was set, in order
    MainDialogModel* model = nullptr;

    void Set(const std::string& key)
    {
        if (key == text)
            return;
        text = key;
        model->OnChangeKey();
    }
};

} // namespace

TEST(KeyFieldAtOpening, EncryptFollowsTheKeyRuleForTheDefaultKeyChangedOrNot)
{
    const struct {
        const char* name;
        std::string fieldBefore;
        std::string defaultKey;
        bool encrypt;
    } cases[] = {
        {"a key of 8 bytes", "", "brisonet", true},
        {"no key: the field stays as it was", "", "", false},
        {"a key too short", "", "abc", false},
        {"the field holds the key already", "brisonet", "brisonet", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFront front;
        FakeKeyField field;
        field.text = c.fieldBefore;
        DesktopPort port = front.Port();
        port.readKeyField = [&field] { return std::optional<std::string>(field.text); };
        port.enableEncrypt = [&field](bool enabled) { field.encryptStates.push_back(enabled); };
        MainDialogModel model(std::move(port));
        field.model = &model;

        model.OpenKeyField([&] { field.Set(c.defaultKey); });

        EXPECT_EQ(field.text, c.defaultKey);
        ASSERT_FALSE(field.encryptStates.empty()) << "Encrypt left as the template made it";
        EXPECT_EQ(field.encryptStates.back(), c.encrypt);
    }
}

// The key rule on every later change, through the port.
TEST(KeyFieldAtOpening, LaterChangesSetEncryptThroughThePort)
{
    FakeFront front;
    FakeKeyField field;
    DesktopPort port = front.Port();
    port.readKeyField = [&field] { return std::optional<std::string>(field.text); };
    port.enableEncrypt = [&field](bool enabled) { field.encryptStates.push_back(enabled); };
    MainDialogModel model(std::move(port));
    field.model = &model;

    model.OpenKeyField([&] { field.Set("brisone"); });
    field.Set("brisonet");
    field.Set("brisonet!");
    EXPECT_EQ(field.encryptStates, (std::vector<bool>{false, false, true, false}));
}
