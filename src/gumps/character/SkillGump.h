// The skills window: the character's skills in named groups that collapse, rename, take new
// members by dragging and are kept per character in "skillgrp.mul"; each skill line shows its
// value (or base value, or cap), a lock button and, for usable skills, a use button. The same
// class shows another character's skills in a second window. The skills packet (0x3A) fills the
// tables and the windows; skill changes of the player are told once they add up. Main thread
// only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ButtonGump;
class InputControlGump;
class ThumbGump;
class ToggleControlGump;

inline constexpr int32_t kSkillCount = 54;
inline constexpr int32_t kMaxSkillGroups = 12;

// The skill tables the skills packet fills (values in tenths of a percent).
struct SkillTables {
    int32_t count = 9;
    char names[kSkillCount][80] = {};
    uint8_t flags[kSkillCount] = {}; // bit 0 a use button, bit 1 a wider click area
    uint16_t values[kSkillCount] = {};
    uint16_t baseValues[kSkillCount] = {};
    uint16_t caps[kSkillCount] = {};
    uint8_t locks[kSkillCount] = {};
    int32_t changeAccumulator[kSkillCount] = {};
};
SkillTables& GetSkillTables();
// The nine names shown before the server's list arrives.
void ResetSkillNames();

// The groups of the skills window.
struct SkillGroups {
    int32_t count = 1;
    char names[kMaxSkillGroups][17] = {};
    int32_t groupOfSkill[kSkillCount] = {};
};
SkillGroups& GetSkillGroups();
// Reads the character's "skillgrp.mul" (or the plain one of the working directory); a missing
// or invalid file leaves one group. Both the 8-bit and the UTF-16 form are read.
void LoadSkillGroups();
// Writes the 8-bit form through a temporary file; false (reported, the old file kept) when it
// cannot be written.
bool SaveSkillGroups();
// The same on bytes (tests, fuzzing): false when the bytes are not a valid file.
bool ReadSkillGroups(std::span<const uint8_t> bytes, SkillGroups& out);
std::string WriteSkillGroups(const SkillGroups& groups);

// The skill changed to a new value: the change adds up and is told at "SkillReportDiff" tenths.
void ShowSkillChangeMessage(int32_t skill, int32_t value);
bool SkillsRequested();

// Draws a vertical frame strip of gump art top, top + 1 ... top + middleCount (the middle
// pieces, tiled in turn) and top + middleCount + 1 into an image of the given height.
void DrawGumpStrip(int32_t top, int32_t middleCount, uint16_t* pixels, int32_t pitch, int32_t height, int32_t topY,
                   int32_t bottomReserve);

// The same strip drawn over a cleared picture of pitch x height, kept for the program with the
// pieces' records: built again when they (another data folder) or the colour format changed.
// A few sizes are kept, the least recently asked for goes. Main thread only.
const std::vector<uint16_t>& KeptGumpStrip(int32_t top, int32_t middleCount, int32_t pitch, int32_t height,
                                           int32_t topY, int32_t bottomReserve);

class SkillGump : public Gump {
public:
    SkillGump(int32_t x, int32_t y, bool otherCharacter = false);
    ~SkillGump() override;

    static constexpr GumpKind kKind = GumpKind::Skill;
    GumpKind Kind() const override { return kKind; }
    bool StaysOpenOnDeath() const override { return true; }
    bool ClosesForHouseDesign() const override { return true; }

    // -1 redraws the whole window.
    void Refresh(int32_t line = -1);
    // Skill packets have the window redrawn (ComposeLater) at the next update, draw while shown
    // or hit test, once however many came before it: a list of changes redrew the whole window
    // for each.
    void Update() override;
    void SetSkill(int32_t skill, int32_t value, int32_t base, int32_t lock, int32_t cap);
    void SetChangedFlag(int32_t flag) { ownValues = static_cast<uint8_t>(flag); }
    void EndGroupRename();
    void BeginGroupRename(int32_t group, int32_t lineTop);
    // The line under a point: true for a hit, with header and index (a group, or a skill number).
    bool LineAt(int32_t x, int32_t y, bool& header, int32_t& index) const;
    // The lines in list order: a header (group) or a skill.
    struct Line {
        bool header;
        int32_t index;
    };
    std::vector<Line> Lines() const;
    void NewGroup();
    void DeleteSelectedGroup();
    void ToggleGroup(int32_t group);
    void ScrollLines(int32_t delta);
    // The value shown for a skill (base, cap or current; own arrays or the tables).
    int32_t ShownValue(int32_t skill) const;
    int32_t ShownLock(int32_t skill) const;
    int32_t Total() const;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    void SetSize(int32_t width, int32_t height, int32_t flag) override;
    void OnKeyDown(int32_t key) override;
    void OnChildChanged(Gump* child) override;
    void OnEnterKey() override { EndGroupRename(); }
    bool AcceptsDrop() override { return true; }

    uint16_t ownValuesTable[kSkillCount] = {};
    uint16_t ownBase[kSkillCount] = {};
    uint16_t ownLocks[kSkillCount] = {};
    uint16_t ownCaps[kSkillCount] = {};
    uint8_t showReal = 0;
    uint8_t showCaps = 0;
    uint8_t ownValues = 0;
    int32_t expanded[kMaxSkillGroups] = {};
    int32_t topLine = 0; // the index of the top line in Lines()
    InputControlGump* renameEntry = nullptr;
    int32_t renamingGroup = -1;
    int32_t selectedGroup = -1;
    bool pressHeader = false;
    int32_t pressIndex = -1;
    bool pressOnLine = false;
    int32_t draggingSkill = -1;
    int32_t targetGroup = -2;
    int32_t draggingWindow = 0;
    int32_t pressed = 0;
    int32_t clickCount = 0;
    uint32_t firstPressTick = 0;
    int32_t listLeft = 28, listTop = 74, listRight = 255, listBottom = 0;
    ThumbGump* thumb = nullptr;
    ToggleControlGump* realToggle = nullptr;
    ToggleControlGump* capsToggle = nullptr;
    bool otherCharacter = false;
    // The lock and use buttons of the visible lines (made again with every redraw).
    std::vector<Gump*> lineControls;

private:
    void RebuildLineControls(const std::vector<Line>& lines);
    void OnClick();
    void DropSkill();
    bool IsListed(int32_t skill) const;
    int32_t LineBottom(int32_t visibleIndex) const { return listTop + 18 + 17 * visibleIndex; }
    void Compose() override { Refresh(-1); }
};

// The one skills window of the player, or null.
SkillGump* GetSkillGump();
// Sent by the use buttons: the text command 0x24 "skill 0".
void UseSkill(int32_t skill);
// The skills packet (0x3A).
void HandleSkills(std::span<const uint8_t> packet);
