// The gadget tree: linking order, drawing order, destroying, unlinking and the depths
// of a cross-fade; message results and the registry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FrontEndTestMachine.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_Gadget_local.h"

namespace {

// Every gadget of these trees is named by its x; groups note their draws and destroys.
std::string* g_Log = nullptr;

fe_Word Recorder(fe_Gadget* g, unsigned message, fe_Word a, fe_Word b) {
  if (message == FE_MSG_DRAW) {
    fe_DrawSiblings(g, a, b);
    *g_Log += static_cast<char>(g->x);
    fe_DrawChildren(g, a, b);
    return 0;
  }
  if (message == FE_MSG_DESTROY) *g_Log += static_cast<char>(g->x);
  return fe_GroupHandler(g, message, a, b);
}

fe_Gadget* Group(fe_Gadget* parent, char name, u32 flags = 0) {
  return fe_CreateGadget(parent, FE_KIND_GROUP, name, 0, 0, 0, flags);
}

std::string Chain(const fe_Gadget* parent) {
  std::string s;
  for (const fe_Gadget* g = parent->child; g; g = g->sibling) s += static_cast<char>(g->x);
  return s;
}

TEST(Gadgets, TreesDrawAndDieInTheirChainsOrder) {
  struct Case {
    const char* what;
    // Builds the tree, then draws or destroys (the log shows what happened).
    std::function<void(std::string& chain)> run;
    const char* chain;  // the parent's chain afterwards ("" when not looked at)
    const char* log;
  };
  const Case cases[] = {
      {"children linked first: the newest is drawn last, on top",
       [](std::string& chain) {
         fe_Gadget* p = Group(nullptr, 'P');
         for (char c : {'A', 'B', 'C'}) Group(p, c);
         chain = Chain(p);
         fe_SendMessage(p, FE_MSG_DRAW);
         fe_SendMessage(p, FE_MSG_DESTROY);
       },
       "CBA", "PABCPCBA"},
      {"children appended: the oldest is on top",
       [](std::string& chain) {
         fe_Gadget* p = Group(nullptr, 'P');
         for (char c : {'A', 'B', 'C'}) Group(p, c, FE_GADGET_APPEND);
         chain = Chain(p);
         fe_SendMessage(p, FE_MSG_DRAW);
         fe_SendMessage(p, FE_MSG_DESTROY);
       },
       "ABC", "PCBAPABC"},
      {"a screen page under the master draws alone; a page deeper draws its siblings",
       [](std::string& chain) {
         fe_Gadget* master = fe_NewPage(nullptr, nullptr, 'M', 0, 0, 0, 0, "MASTER");
         fe_Gadget* one = fe_NewPage(master, nullptr, '1', 0, 512, 512, 0, "ONE");
         fe_Gadget* two = fe_NewPage(master, nullptr, '2', 0, 512, 512, 0, "TWO");
         Group(one, 'a');
         Group(two, 'b');
         fe_Gadget* inner = fe_NewPage(two, nullptr, 'i', 0, 0, 0, 0, "INNER");
         Group(inner, 'c');
         chain = Chain(master);
         fe_SendMessage(one, FE_MSG_DRAW);  // a only
         *g_Log += '|';
         fe_SendMessage(inner, FE_MSG_DRAW);  // b (its sibling) then c
         fe_SendMessage(master, FE_MSG_DESTROY);
       },
       "21", "a|bccba"},
      {"unlinking the middle child and destroying it frees it and its subtree only",
       [](std::string& chain) {
         fe_Gadget* p = Group(nullptr, 'P', 0);
         fe_Gadget* a = Group(p, 'A', FE_GADGET_APPEND);
         fe_Gadget* b = Group(p, 'B', FE_GADGET_APPEND);
         Group(p, 'C', FE_GADGET_APPEND);
         Group(b, 'x');
         fe_UnlinkGadget(b);
         fe_UnlinkGadget(b);  // a gadget without a parent stays as it is
         EXPECT_EQ(b->parent, nullptr);
         EXPECT_EQ(b->sibling, nullptr);
         fe_SendMessage(b, FE_MSG_DESTROY);
         chain = Chain(p);
         EXPECT_EQ(a->sibling->x, 'C');
         *g_Log += '|';
         fe_SendMessage(p, FE_MSG_DESTROY);
       },
       "AC", "Bx|PAC"},
      {"destroying a gadget takes the siblings after it",
       [](std::string& chain) {
         fe_Gadget* p = Group(nullptr, 'P');
         Group(p, 'A', FE_GADGET_APPEND);
         fe_Gadget* b = Group(p, 'B', FE_GADGET_APPEND);
         Group(b, 'y');
         Group(p, 'C', FE_GADGET_APPEND);
         fe_SendMessage(b, FE_MSG_DESTROY);
         b = nullptr;
         p->child->sibling = nullptr;  // the parent's chain still names B: cut it by hand
         chain = Chain(p);
         fe_SendMessage(p, FE_MSG_DESTROY);
       },
       "A", "ByCPA"},
      {"linking an unlinked gadget, and under no parent",
       [](std::string& chain) {
         fe_Gadget* p = Group(nullptr, 'P');
         Group(p, 'A');
         fe_Gadget* lone = Group(nullptr, 'L');
         fe_LinkGadget(nullptr, lone, 0);
         EXPECT_EQ(lone->parent, nullptr);
         fe_LinkGadget(p, lone, FE_GADGET_APPEND);
         fe_Gadget* first = Group(nullptr, 'F');
         fe_LinkGadget(p, first, 0);
         chain = Chain(p);
         EXPECT_EQ(fe_SendMessage(lone, FE_MSG_GET_PARENT), fe_Ptr(p));
         fe_SendMessage(p, FE_MSG_DESTROY);
       },
       "FAL", "PFAL"},
  };
  RunFrontEnd([&] {
    fe_RegisterGadgetType(FE_KIND_GROUP, Recorder, 0, sizeof(fe_GadgetGroup));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::string log, chain;
      g_Log = &log;
      c.run(chain);
      EXPECT_EQ(chain, c.chain);
      EXPECT_EQ(log, c.log);
    }
  });
}

TEST(Gadgets, DepthsStaggerTheFadeDownTheTree) {
  RunFrontEnd([] {
    // A page whose first child is a chain of three text lines; a sprite with a child
    // and a sibling; a box that ignores the message and keeps it from its children.
    fe_Gadget* page = fe_NewPage(nullptr, nullptr, 0, 0, 512, 512, 0, "P");
    fe_Gadget* lines[3];
    for (int i = 0; i < 3; ++i) lines[i] = fe_NewText(page, 0, 20 * i, "line", nullptr, FE_GADGET_APPEND);
    fe_Gadget* under = fe_NewText(lines[0], 0, 0, "under", nullptr, 0);
    fe_Gadget* lastUnder = fe_NewText(lines[2], 0, 0, "under", nullptr, 0);
    fe_Gadget* sprite = fe_NewSprite(page, nullptr, 0, 0, 0, 10, 10, FE_GADGET_APPEND);
    fe_Gadget* spriteChild = fe_NewSprite(sprite, nullptr, 0, 0, 0, 10, 10, 0);
    fe_Gadget* box = fe_NewBox(page, 0, 0, 10, 10, FE_GADGET_APPEND);
    fe_Gadget* boxChild = fe_NewText(box, 0, 0, "x", nullptr, 0);
    boxChild->depth = 77;
    fe_SendMessage(page, FE_MSG_SET_DEPTH, 0);
    EXPECT_EQ(page->depth, 0);
    EXPECT_EQ(lines[0]->depth, 1);
    EXPECT_EQ(lines[1]->depth, 2);
    EXPECT_EQ(lines[2]->depth, 3);
    EXPECT_EQ(under->depth, 3);      // d + 2 under a line with a next sibling
    EXPECT_EQ(lastUnder->depth, 5);  // the sprite follows the last line
    EXPECT_EQ(sprite->depth, 4);
    EXPECT_EQ(spriteChild->depth, 1);  // 1 under a sprite with a next sibling
    EXPECT_EQ(box->depth, 0);
    EXPECT_EQ(boxChild->depth, 77);
    fe_SendMessage(page, FE_MSG_DESTROY);
  });
}

TEST(Gadgets, MessageResultsAndTheRegistry) {
  RunFrontEnd([] {
    EXPECT_EQ(fe_SendMessage(nullptr, FE_MSG_GET_X), 0);
    EXPECT_EQ(fe_RegisteredTypeCount(), FE_KIND_COUNT);
    fe_Gadget* page = fe_NewPage(nullptr, nullptr, 5, 6, 7, 8, 0, "a page name of more than thirty-one characters");
    EXPECT_STREQ(fe_PageName(page), "a page name of more than thirty");
    EXPECT_EQ(page->colour, 0xFFFFFFu);  // the page's init
    EXPECT_EQ(fe_SendMessage(page, FE_MSG_GET_X), 0);
    fe_Gadget* box = fe_NewBox(page, 1, 2, 3, 4, 0);
    EXPECT_EQ(box->colour, 0x808080u);
    EXPECT_EQ(fe_SendMessage(box, FE_MSG_GET_ALPHA), 128);
    fe_SendMessage(box, FE_MSG_SET_POS, 30, 40);
    EXPECT_EQ(fe_SendMessage(box, FE_MSG_GET_Y), 40);
    EXPECT_EQ(fe_SendMessage(box, FE_MSG_GET_FRAME_COUNT), 0);  // not a box's message
    fe_Gadget* sprite = fe_NewPivotSprite(page, nullptr, 0, 0, 10, 10, 2, 3, 45, 0);
    fe_SendMessage(sprite, FE_MSG_SET_ANGLE, -30);
    EXPECT_EQ(fe_SendMessage(sprite, FE_MSG_GET_ANGLE), -30);
    fe_Gadget* text = fe_NewText(page, 0, 0, "caf\xe9", nullptr, 0);
    const auto* t = static_cast<const fe_GadgetText*>(text);
    EXPECT_EQ(t->text[3], u'\u00e9');  // bytes widen without their sign
    std::string long_(150, 'x');
    fe_SendMessage(text, FE_MSG_SET_TEXT, fe_Ptr(long_.c_str()));
    char out[kFeTextSize + 8];
    fe_SendMessage(text, FE_MSG_GET_TEXT, fe_Ptr(out));
    EXPECT_EQ(std::string(out), std::string(kFeTextSize - 1, 'x'));
    fe_SendMessage(text, FE_MSG_SET_TEXT, 0);
    fe_SendMessage(text, FE_MSG_GET_TEXT, fe_Ptr(out));
    EXPECT_STREQ(out, "");
    // Registering an id again replaces its handler and size in the one record.
    const fe_GadgetType* group = fe_FindGadgetType(FE_KIND_GROUP);
    fe_RegisterGadgetType(FE_KIND_GROUP, fe_BoxHandler, 0, 200);
    EXPECT_EQ(fe_RegisteredTypeCount(), FE_KIND_COUNT);
    EXPECT_EQ(fe_FindGadgetType(FE_KIND_GROUP), group);
    EXPECT_EQ(group->size, 200);
    EXPECT_EQ(group->handler, &fe_BoxHandler);
    EXPECT_EQ(fe_CreateGadget(nullptr, 12, 0, 0, 0, 0, 0), nullptr);
    fe_SendMessage(page, FE_MSG_DESTROY);
  });
}

}  // namespace
