#include "app/events/PXEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ClPanel {}; // the hub only passes pointers on

namespace {

struct Listener {
    std::string name;
    std::vector<std::string> *log;
    void OnPanel(const ClPanel *panel) { log->push_back(name + (panel ? ":panel" : ":null")); }
    void OnOther(const ClPanel *) { log->push_back(name + ":other"); }
    // Removes itself while the event is raised.
    EventHandleManager<PXEvents::PanelClosure, const ClPanel *> *hub = nullptr;
    void OnPanelOnce(const ClPanel *)
    {
        log->push_back(name + ":once");
        hub->RemoveHandler(PXEvents::PanelClosure::Bind<&Listener::OnPanelOnce>(this));
    }
};

using PanelHub = EventHandleManager<PXEvents::PanelClosure, const ClPanel *>;

TEST(ChangeEventsTest, NoListeners)
{
    PanelHub hub;
    ClPanel panel;
    EXPECT_EQ(hub.Raise(&panel), 0);
    PXEvents events;
    EXPECT_EQ(events.PanelChanged.Raise(nullptr), 0);
    EXPECT_EQ(events.SampleChanged.Raise(nullptr), 0);
    EXPECT_EQ(events.SampleAlleleChanged.Raise(nullptr), 0);
}

TEST(ChangeEventsTest, ListenersInSubscriptionOrder)
{
    std::vector<std::string> log;
    Listener a{"a", &log};
    Listener b{"b", &log};
    PanelHub hub;
    hub.AddHandler(PXEvents::PanelClosure::Bind<&Listener::OnPanel>(&b));
    hub.AddHandler(PXEvents::PanelClosure::Bind<&Listener::OnPanel>(&a));
    ClPanel panel;
    EXPECT_EQ(hub.Raise(&panel), 2);
    EXPECT_EQ(hub.Raise(nullptr), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"b:panel", "a:panel", "b:null", "a:null"}));
}

TEST(ChangeEventsTest, DuplicatesAndRemoval)
{
    std::vector<std::string> log;
    Listener a{"a", &log};
    Listener b{"b", &log};
    PanelHub hub;
    const auto aPanel = PXEvents::PanelClosure::Bind<&Listener::OnPanel>(&a);
    hub.AddHandler(aPanel);
    hub.AddHandler(aPanel);
    hub.AddHandler(PXEvents::PanelClosure::Bind<&Listener::OnPanel>(&b));
    hub.AddHandler(PXEvents::PanelClosure::Bind<&Listener::OnOther>(&a));
    EXPECT_EQ(hub.Raise(nullptr), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:null", "a:null", "b:null", "a:other"}));

    // One removal takes every copy; the same method on another object and
    // another method on the same object stay.
    hub.RemoveHandler(aPanel);
    log.clear();
    EXPECT_EQ(hub.Raise(nullptr), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"b:null", "a:other"}));

    hub.RemoveHandler(aPanel); // not subscribed any more: nothing happens
    EXPECT_EQ(hub.GetCount(), 2u);
}

TEST(ChangeEventsTest, ListenerRemovingItselfDuringRaise)
{
    std::vector<std::string> log;
    PanelHub hub;
    Listener once{"once", &log};
    once.hub = &hub;
    Listener b{"b", &log};
    hub.AddHandler(PXEvents::PanelClosure::Bind<&Listener::OnPanelOnce>(&once));
    hub.AddHandler(PXEvents::PanelClosure::Bind<&Listener::OnPanel>(&b));
    // The list is read again before each call: the listener after the removed
    // one moves into its place and is skipped in this round.
    EXPECT_EQ(hub.Raise(nullptr), 1);
    EXPECT_EQ(hub.Raise(nullptr), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"once:once", "b:null"}));
}

TEST(ChangeEventsTest, ProgramHubStartsEmpty)
{
    EXPECT_EQ(AppEvents.PanelChanged.GetCount(), 0u);
    EXPECT_EQ(AppEvents.SampleChanged.GetCount(), 0u);
    EXPECT_EQ(AppEvents.SampleAlleleChanged.GetCount(), 0u);
}

} // namespace
