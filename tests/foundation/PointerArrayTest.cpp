/*
 * Checks a pointer array that owns its elements and calls virtual hooks when they are added,
 * removed or cleared. The hooks of a recording list and the destructor of its items write to one
 * global log, so comparing the log proves the order of hook calls and destructions. Tests first
 * fill a list, which also empties the log, then act and compare before local objects go out of
 * scope and add entries of their own.
 */
#include "model/base/PointerArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every event (hook call or element destruction) in the order it happened.
std::vector<std::string> g_events;

struct St_Item {
    int value = 0;
    St_Item() = default;
    explicit St_Item(int v) : value(v) {}
    St_Item(const St_Item &) = default;
    St_Item &operator=(const St_Item &) = default;
    // Copies and locals are logged too, so an unexpected temporary would appear as an extra entry.
    ~St_Item() { g_events.push_back("dtor " + std::to_string(value)); }
};

class ClRecordingList : public ClPointerArray<St_Item> {
public:
    using ClPointerArray<St_Item>::ClPointerArray;
    // Whether the element was still alive and at which index OnRemove saw it.
    std::vector<int> removedValues;

protected:
    void OnAdd(St_Item *item) override
    {
        // Index and count are read inside the hook: a hook that ran before the insertion would log
        // "at -1 of 0" for the first element.
        g_events.push_back("add " + std::to_string(item->value) + " at " +
                           std::to_string(IndexOf(item)) + " of " + std::to_string(GetCount()));
    }
    void OnRemove(int index, St_Item *item) override
    {
        // Reads the element itself, so the list must not destroy it until this hook has returned.
        removedValues.push_back(item->value);
        g_events.push_back("remove " + std::to_string(index) + " count " + std::to_string(GetCount()));
    }
    void OnClear() override { g_events.push_back("clear count " + std::to_string(GetCount())); }
};

std::vector<int> Values(const ClPointerArray<St_Item> &list)
{
    std::vector<int> out;
    for (const St_Item *item : list.GetVector())
        out.push_back(item->value);
    return out;
}

// Gives element i the value i, so tests can use one number as both index and value. Clearing the
// log at the end drops the "add" entries and anything left by an earlier list.
void Fill(ClRecordingList &list, int n)
{
    for (int i = 0; i < n; ++i)
        list.Add(new St_Item(i));
    g_events.clear();
}

class PointerArrayTest : public ::testing::Test {
protected:
    // The log outlives each test, and lists destroyed at the end of a test body still write to it.
    void SetUp() override { g_events.clear(); }
};

TEST_F(PointerArrayTest, AddAppendsBeforeHookRuns)
{
    ClRecordingList list;
    list.Add(new St_Item(7));
    St_Item *made = list.New();
    EXPECT_EQ(made->value, 0);
    // The list owns its copy, while this object stays with the test and is still alive when the
    // log is compared.
    St_Item source(9);
    EXPECT_NE(list.AddCopy(&source), &source);
    EXPECT_EQ(g_events, (std::vector<std::string>{"add 7 at 0 of 1", "add 0 at 1 of 2", "add 9 at 2 of 3"}));
    EXPECT_EQ(Values(list), (std::vector<int>{7, 0, 9}));
}

TEST_F(PointerArrayTest, AddNullChangesNothing)
{
    ClRecordingList list;
    EXPECT_EQ(list.Add(nullptr), nullptr);
    EXPECT_EQ(list.AddCopy(nullptr), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(g_events.empty());
}

// Removal of each index of five elements: hook sees the new count and the
// living element, then the element is destroyed, and later elements move down.
TEST_F(PointerArrayTest, DeleteRunsHookBeforeDestroying)
{
    struct Case {
        int index;
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4}}, {2, {0, 1, 3, 4}}, {4, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        // Deleting by pointer and by index must leave the same log and the same remaining
        // elements.
        for (bool byPointer : {true, false}) {
            SCOPED_TRACE(c.index);
            ClRecordingList list;
            Fill(list, 5);
            if (byPointer)
                list.Delete(list.GetItem(c.index));
            else
                EXPECT_TRUE(list.DeleteAt(c.index));
            const std::string idx = std::to_string(c.index);
            EXPECT_EQ(g_events, (std::vector<std::string>{"remove " + idx + " count 4", "dtor " + idx}));
            EXPECT_EQ(list.removedValues, std::vector<int>{c.index});
            EXPECT_EQ(Values(list), c.remaining);
            g_events.clear();
        }
    }
}

TEST_F(PointerArrayTest, BadIndexes)
{
    ClRecordingList list;
    Fill(list, 3);
    // -1 and 3 lie just outside the valid range 0 to 2. DeleteAt reports them by returning false,
    // GetItem by throwing.
    for (int index : {-1, 3, 100, -100}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(list.DeleteAt(index));
        try {
            list.GetItem(index);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range &e) {
            // The exact text is compared, so the right exception type with another message still
            // fails.
            EXPECT_STREQ(e.what(), "vector");
        }
    }
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(PointerArrayTest, ForeignPointersAreLeftAlone)
{
    ClRecordingList list;
    Fill(list, 2);
    // This object lives on the stack, so a list that deleted it would destroy memory it does not
    // own and log "dtor 42".
    St_Item outsider(42);
    EXPECT_EQ(list.IndexOf(&outsider), -1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    list.Delete(&outsider);
    list.Delete(nullptr);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(outsider.value, 42);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(PointerArrayTest, ClearDeletesInOrderThenCallsOnClearOnce)
{
    ClRecordingList list;
    list.Clear();
    // OnClear runs even when there was nothing to delete.
    EXPECT_EQ(g_events, std::vector<std::string>{"clear count 0"});
    g_events.clear();
    Fill(list, 3);
    list.Clear();
    EXPECT_EQ(g_events, (std::vector<std::string>{"dtor 0", "dtor 1", "dtor 2", "clear count 0"}));
    // Clear does not call OnRemove for its elements, so a derived class must drop its own
    // per-element state in OnClear.
    EXPECT_TRUE(list.removedValues.empty());
}

TEST_F(PointerArrayTest, DestroyingDerivedListRunsOnlyDefaultHooks)
{
    {
        // The inner block destroys the list before the log is compared. The derived part is gone
        // by the time the base destructor runs, so virtual calls there no longer reach the
        // recording hooks.
        ClRecordingList list;
        Fill(list, 2);
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{"dtor 0", "dtor 1"}));
}

TEST_F(PointerArrayTest, CopiesAreDeepAndCallHooksOfTheirOwnKind)
{
    ClRecordingList source;
    Fill(source, 3);

    // The copy constructor fills with the base hooks only.
    ClRecordingList constructed(source);
    // The derived part is not yet built while the base constructor copies, so state that a derived
    // class keeps through OnAdd is not filled this way.
    EXPECT_TRUE(g_events.empty());

    ClRecordingList assigned;
    assigned.Add(new St_Item(99));
    g_events.clear();
    // Assignment works on a complete object, so the derived hooks do run: first the old element 99
    // is destroyed, then OnClear is called, then each copy is added.
    assigned = source;
    EXPECT_EQ(g_events, (std::vector<std::string>{"dtor 99", "clear count 0", "add 0 at 0 of 1",
                                                  "add 1 at 1 of 2", "add 2 at 2 of 3"}));

    for (ClRecordingList *copy : {&constructed, &assigned}) {
        EXPECT_EQ(Values(*copy), (std::vector<int>{0, 1, 2}));
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(copy->GetItem(i), source.GetItem(i));
    }
    // Changing one copy and shrinking the other must leave the source at 0, 1, 2.
    constructed.GetItem(0)->value = 50;
    assigned.DeleteAt(1);
    EXPECT_EQ(Values(source), (std::vector<int>{0, 1, 2}));
}

TEST_F(PointerArrayTest, SelfCopyKeepsElements)
{
    ClRecordingList list;
    Fill(list, 2);
    ClRecordingList &alias = list;
    // Clearing the target first would delete the very elements about to be copied, so copying a
    // list to itself must do nothing.
    list = alias;
    list.CopyFrom(alias);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1}));
    EXPECT_TRUE(g_events.empty());
}

struct St_Base {
    virtual ~St_Base() = default;
};
struct St_Derived : St_Base {
    explicit St_Derived(bool *flag) : destroyed(flag) {}
    ~St_Derived() override { *destroyed = true; }
    // Points to a bool of the caller, which must outlive this object because the destructor writes
    // to it.
    bool *destroyed;
};

TEST_F(PointerArrayTest, ElementsAreDestroyedThroughVirtualDestructor)
{
    bool destroyed = false;
    {
        ClPointerArray<St_Base> list;
        list.Add(new St_Derived(&destroyed));
    }
    EXPECT_TRUE(destroyed);
}

TEST_F(PointerArrayTest, GetVectorReordersInPlace)
{
    ClRecordingList list;
    Fill(list, 3);
    // Swaps only the stored pointers, so no element is copied or destroyed, and IndexOf then
    // follows the new order.
    std::swap(list.GetVector()[0], list.GetVector()[2]);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(list.IndexOf(list.GetVector()[0]), 0);
}

} // namespace
