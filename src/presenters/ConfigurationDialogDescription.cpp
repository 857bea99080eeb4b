/*
 * Describes the configuration dialog as a static table: the shard grid on the left, six captioned
 * boxes on the right each holding one field, and six 65-pixel buttons in a row along the bottom.
 * Three helpers build the repeated entries. FieldBox places a box at a given top, Field puts a
 * control at the box's inner origin, and RowButton puts a button on the common row at 264. The
 * buttonRow names and rowLeftmost let FitButtonRow widen that row leftward for longer captions.
 * Each caption pairs a language item with its default text.
 */
#include "presenters/WindowDescriptions.h"

namespace ostv {
namespace {

// A profile field in its captioned box on the right; the boxes stand 44 pixels apart.
ControlDescription FieldBox(const char* name, int top, const char* item, const char* text)
{
    // The boxes are 41 high at tops 0, 44, …, 220, so 3 pixels separate them; the last ends at
    // 261, just above the button row at 264.
    return {.name = name, .kind = ControlKind::GroupBox, .place = {136, top, 425, 41},
            .caption = {.item = item, .text = text}};
}

ControlDescription Field(const char* name, ControlKind kind, const char* box, int width, int tabOrder)
{
    // The place is relative to the parent box: 8 in and 16 down, below its caption. A width of 409
    // fills the 425-wide box less 8 on each side.
    return {.name = name, .kind = kind, .place = {8, 16, width, 21}, .parent = box, .tabOrder = tabOrder};
}

ControlDescription RowButton(const char* name, int left, const char* item, const char* text, char key,
                             int tabOrder)
{
    // The buttons stand 72 apart (65 wide with 7 between), from 136 to 496, so OK ends at 561, 7
    // pixels short of the 568-wide client area.
    return {.name = name, .kind = ControlKind::PushButton, .place = {left, 264, 65, 21},
            .caption = {.item = item, .text = text}, .tabOrder = tabOrder, .accessKey = key};
}

}  // namespace

// The profiles' shard names on the left, the current profile's fields on the right, the
// buttons in one row below them; the grid keeps the rows, the fields edit the current one.
const WindowDescription& ConfigurationDialogDescription()
{
    using enum ControlKind;
    // Built once, on the first call, and returned by the same reference every time after.
    static const WindowDescription configuration{
        .name = "Form2",
        .title = {.item = "ConfigForm_TitleCaption", .text = "Ostrevan - Configuration", .prefix = "Ostrevan - "},
        .clientWidth = 568,
        .clientHeight = 286,
        .controls = {
            {.name = "StringGrid1", .kind = Grid, .place = {0, 2, 129, 282}, .tabOrder = 0},
            FieldBox("GroupBox1", 0, "ConfigForm_AccountCaption", "Accountname"),
            Field("Edit1", Edit, "GroupBox1", 409, 1),
            FieldBox("GroupBox6", 44, "ConfigForm_PasswordCaption", "Password"),
            {.name = "Edit5", .kind = PasswordEdit, .place = {8, 16, 409, 21}, .parent = "GroupBox6", .tabOrder = 2,
             .hint = {.item = "ConfigForm_PasswordHintCaption",
                      .text = "Hinweis : Die Verschl\xFCsselung des Passworts ist SEHR unsicher !!!"}},
            FieldBox("GroupBox2", 88, "ConfigForm_ClientCaption", "Client"),
            Field("Edit2", Edit, "GroupBox2", 377, 3),
            {.name = "Button3", .kind = PushButton, .place = {392, 16, 25, 21}, .parent = "GroupBox2",
             .caption = {.text = "..."}, .tabOrder = 4},
            FieldBox("GroupBox3", 132, "ConfigForm_PatchFileCaption", "PatchFile"),
            Field("ComboBox1", ComboBox, "GroupBox3", 409, 5),
            FieldBox("GroupBox4", 176, "ConfigForm_ShardnameCaption", "Shardname"),
            Field("Edit3", Edit, "GroupBox4", 409, 6),
            FieldBox("GroupBox5", 220, "ConfigForm_LocationCaption", "IP,PORT"),
            Field("Edit4", Edit, "GroupBox5", 409, 7),
            RowButton("Button7", 136, "ConfigForm_RapairButtonCaption", "Repair", 'p', 8),
            RowButton("Button1", 208, "ConfigForm_NewButtonCaption", "New", 'N', 9),
            RowButton("Button2", 280, "ConfigForm_RemoveButtonCaption", "Remove", 'R', 10),
            RowButton("Button6", 352, "ConfigForm_ConnectionButtonCaption", "Connection", 'e', 11),
            RowButton("Button5", 424, "ConfigForm_CancelButtonCaption", "Cancel", 'C', 12),
            RowButton("Button4", 496, "ConfigForm_OKButtonCaption", "OK", 'O', 13),
        },
        .buttonRow = {"Button7", "Button1", "Button2", "Button6", "Button5", "Button4"},
        .rowLeftmost = 136,
    };
    return configuration;
}

}  // namespace ostv
