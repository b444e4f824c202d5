#pragma once
// The hub through which the game's components move a round forward; one per world.
#include "flow/DataContainer.h"
#include "flow/GameState.h"
#include "flow/RoundState.h"
#include "flow/UserData.h"

#include "platform/core/Compat.h"

#include <atomic>
#include <concepts>
#include <memory>
#include <vector>

namespace Orvix {

/// One subscriber: an object and one of its member operations. Equal when both are the same.
template <class Arg> class EventHandler {
  public:
    virtual ~EventHandler() = default;
    virtual void Invoke(const Arg& arg) const = 0;
    virtual bool Equals(const EventHandler& other) const = 0;
    /// False once the bound scene object has been destroyed; such handlers are skipped and dropped.
    virtual bool Alive() const = 0;
};

namespace detail {
template <class C>
concept HasLifeToken = requires(const C& c) {
    c.lifeToken();
};

template <class Arg, class C, class M> class MemberHandler final : public EventHandler<Arg> {
  public:
    MemberHandler(C* obj, M member) : obj_(obj), member_(member) {
        if constexpr (HasLifeToken<C>) alive_ = obj->lifeToken();
    }
    void Invoke(const Arg& arg) const override { (obj_->*member_)(arg); }
    bool Equals(const EventHandler<Arg>& other) const override {
        auto o = dynamic_cast<const MemberHandler*>(&other);
        return o && o->obj_ == obj_ && o->member_ == member_;
    }
    bool Alive() const override {
        if constexpr (HasLifeToken<C>) return !alive_.expired();
        return true;
    }

  private:
    C* obj_;
    M member_;
    std::weak_ptr<const char> alive_;
};
} // namespace detail

/// A subscriber list. Changes build a new list and install it only if nobody changed it meanwhile;
/// a raise walks the list as it was when the raise began.
template <class Arg> class EventList {
  public:
    using Handler = std::shared_ptr<const EventHandler<Arg>>;
    using List = std::vector<Handler>;

    EventList() : list_(std::make_shared<const List>()) {}
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    /// Appends `obj->member` (a handler may be subscribed more than once).
    template <class O, class C, class R, class P>
    requires std::derived_from<O, C>
    void Subscribe(O* obj, R (C::*member)(P)) {
        Add(std::make_shared<detail::MemberHandler<Arg, C, R (C::*)(P)>>(static_cast<C*>(obj), member));
    }
    /// Removes the last occurrence of `obj->member`; nothing happens when it is not subscribed.
    template <class O, class C, class R, class P>
    requires std::derived_from<O, C>
    void Unsubscribe(O* obj, R (C::*member)(P)) {
        detail::MemberHandler<Arg, C, R (C::*)(P)> probe(static_cast<C*>(obj), member);
        Remove(probe);
    }

    void Add(Handler h) {
        Change([&](List& l) {
            l.push_back(h);
            return true;
        });
    }
    void Remove(const EventHandler<Arg>& probe) {
        Change([&](List& l) {
            for (auto it = l.rbegin(); it != l.rend(); ++it)
                if ((*it)->Equals(probe)) {
                    l.erase(std::next(it).base());
                    return true;
                }
            return false;
        });
    }

    /// Calls every handler subscribed when the raise began, in subscription order.
    void Raise(const Arg& arg) const {
        std::shared_ptr<const List> snapshot = list_.load();
        for (const Handler& h : *snapshot)
            if (h->Alive()) h->Invoke(arg);
    }

    /// Live subscribers now.
    size_t Count() const {
        size_t n = 0;
        for (auto& h : *list_.load())
            if (h->Alive()) ++n;
        return n;
    }

  private:
    // Read, copy, change, install if unchanged; retry otherwise. Dead handlers go on the way.
    template <class F> void Change(F&& edit) {
        std::shared_ptr<const List> old = list_.load();
        for (;;) {
            auto next = std::make_shared<List>();
            next->reserve(old->size() + 1);
            for (auto& h : *old)
                if (h->Alive()) next->push_back(h);
            if (!edit(*next) && next->size() == old->size()) return;
            std::shared_ptr<const List> installed = std::move(next);
            if (list_.compare_exchange_weak(old, installed)) return;
        }
    }

    lx::AtomicShared<const List> list_;
};

namespace detail {
/// The hub's subscriber lists, one set per world.
struct HubLists {
    EventList<UserData> bootGame;
    EventList<DataContainerPtr> bootGameCompleted, startGame, endGame, nextLevel, restartGame;
};
HubLists& Lists();

/// One of the hub's events: its subscribers are the current world's.
template <class Arg, EventList<Arg> HubLists::*Member> class HubEvent {
  public:
    template <class O, class C, class R, class P>
    requires std::derived_from<O, C>
    void Subscribe(O* obj, R (C::*member)(P)) const { List().Subscribe(obj, member); }
    template <class O, class C, class R, class P>
    requires std::derived_from<O, C>
    void Unsubscribe(O* obj, R (C::*member)(P)) const { List().Unsubscribe(obj, member); }
    void Add(typename EventList<Arg>::Handler h) const { List().Add(std::move(h)); }
    void Remove(const EventHandler<Arg>& probe) const { List().Remove(probe); }
    void Raise(const Arg& arg) const { List().Raise(arg); }
    size_t Count() const { return List().Count(); }
    EventList<Arg>& List() const { return Lists().*Member; }
    operator EventList<Arg>&() const { return List(); }
};

/// One of the hub's two values, read and written in the current world's round state.
template <class T, T RoundState::*Member> class HubValue {
  public:
    T get() const { return Round().*Member; }
    operator T() const { return get(); }
    HubValue& operator=(T v) {
        Round().*Member = v;
        return *this;
    }
    friend bool operator==(const HubValue& a, T b) { return a.get() == b; }
};
} // namespace detail

/// The six game-flow events and the hub's own state. Each world has its own: subscribers,
/// `gameState` and `endGame` live in the world (Round()) and outlast its scene reloads.
class OrvixEvents {
  public:
    OrvixEvents() = delete;

    static constexpr detail::HubEvent<UserData, &detail::HubLists::bootGame> OnBootGame{};
    static constexpr detail::HubEvent<DataContainerPtr, &detail::HubLists::bootGameCompleted>
        OnBootGameCompleted{};
    static constexpr detail::HubEvent<DataContainerPtr, &detail::HubLists::startGame> OnStartGame{};
    static constexpr detail::HubEvent<DataContainerPtr, &detail::HubLists::endGame> OnEndGame{};
    static constexpr detail::HubEvent<DataContainerPtr, &detail::HubLists::nextLevel> OnNextLevel{};
    static constexpr detail::HubEvent<DataContainerPtr, &detail::HubLists::restartGame> OnRestartGame{};

    /// The hub's copy of the round state (read by the rivals).
    static inline detail::HubValue<GameState, &RoundState::hub> gameState;
    /// Set by the first accepted end of a round until the next boot.
    static inline detail::HubValue<bool, &RoundState::ended> endGame;

    /// Calls OnBootGame, then gameState = Boot and endGame = false.
    static void BootGame(UserData record);
    static void BootGameCompleted(DataContainerPtr data);
    /// Calls OnStartGame, then gameState = Game.
    static void StartGame(DataContainerPtr data);
    /// Only the first end per boot passes: latch, subscribers, then Win or Fail from "state".
    static void EndGame(DataContainerPtr data);
    /// The same for a typed end: its subscribers get the container made from it, and
    /// RoundEnd::Read gives them the record itself.
    static void EndGame(const RoundEnd& end);
    static void NextLevel(DataContainerPtr data);
    static void RestartGame(DataContainerPtr data);

  private:
    static void EndRound(std::optional<RoundEnd> end, DataContainerPtr data);
};

} // namespace Orvix
