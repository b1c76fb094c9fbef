// Stacks of resting bodies: every body that recorded a support owns one
// element, and elements are grouped into islands of bodies resting on one
// another; bodies resting only on static geometry share the world's ground
// island. Each sub-step the upkeep corrects penetrations, refreshes the
// supports and regroups restless islands, and the stack resolution gives the
// resting impulses and lets quiet stacks sleep.
#include "physics/solver/stacking.h"

#include <cstdint>
#include <initializer_list>

#include "physics/solver/contact_record.h"
#include "physics/solver/impulse_solver.h"
#include "physics/world/rigid_body.h"
#include "physics/world/step_phases.h"
#include "physics/world/world.h"

namespace {

// The rigid body a support rests on, while it is still a body of the world.
TRigidBody* RigidPartner(const TRestingContact& slot) {
    TRigidBody* p = RigidSide(slot.partner);
    return p && p->inUse ? p : nullptr;
}

bool AwakeOrPushed(const TRigidBody* b) { return b->restState != 1 || b->pushedLastStep != 0; }

// A fresh island holding e, moved out of its old island; the ground island
// when the pool is exhausted.
TStackIsland* IslandOfItsOwn(TWorld& world, TStackElement* e) {
    if (e->island) e->island->Remove(e);
    TStackIsland* island = world.NewStackIsland(e);
    if (!island) world.groundIsland.Append(e);
    return e->island;
}

// Places the body into the world's default set unless it has a set.
void JoinDefaultSet(TWorld& world, TRigidBody* body) {
    if (!body->constraintSet) world.defaultConstraintSet.AppendBody(body);
}

// Brings the rigid partner p into the island of e (which has just recorded
// a support on p); p gets an unsettled element when it has none.
int32_t JoinPartner(TWorld& world, TStackElement* e, TRigidBody* p) {
    TStackIsland* ground = &world.groundIsland;
    TStackElement* pe = p->stackElement;
    if (!pe) {
        if (!e->island || e->island == ground) IslandOfItsOwn(world, e);
        return p->CreateStackElementIn(e->island);
    }
    if (!pe->island || pe->island == ground) {
        // Only the partner's element leaves the ground island.
        if (!e->island || e->island == ground) IslandOfItsOwn(world, e);
        MoveStackElement(pe, e->island);
        return 1;
    }
    if (!e->island || e->island == ground) {
        MoveStackElement(e, pe->island);
    } else if (e->island != pe->island) {
        TStackIsland* source = pe->island;
        source->MergeInto(e->island);
        ReturnStackIsland(world, source);
    }
    return 1;
}

// Clears the marks of the island's elements, then pushes the resting rows
// of every settled one, supporters first; with addToSet the bodies without
// a constraint set join the world's default set on the way.
void GatherIsland(TStackIsland& island, int32_t addToSet) {
    for (TStackElement* e = island.first; e; e = e->next) e->visitMark = 0;
    for (TStackElement* e = island.first; e; e = e->next) {
        if (e->visitMark) continue;
        if (addToSet) JoinDefaultSet(*island.world, e->body);
        if (!e->unsettled) e->GatherSupportsFirst(addToSet);
    }
}

// The walk of TStackElement::VisitPartners: the elements entered on the way
// down to the current one.
struct VisitPath {
    const TStackElement* element;
    const VisitPath* up;
};

int32_t VisitSupports(const VisitPath& here) {
    int32_t reached = 0;
    for (const TRestingContact& slot : here.element->body->restingCache.slots) {
        if (!slot.inUse) continue;
        TRigidBody* p = RigidPartner(slot);
        const TStackElement* pe = p ? p->stackElement : nullptr;
        if (!pe || pe->unsettled) continue;
        bool onPath = false;
        for (const VisitPath* v = &here; v && !onPath; v = v->up) onPath = v->element == pe;
        if (onPath) continue;
        reached += 1 + VisitSupports(VisitPath{pe, &here});
    }
    return reached;
}

}  // namespace

int32_t g_islandVisitStamp = 0;

TStackElement* TakeStackElement(TWorld& world) {
    TStackElement* e = world.stackingBuffer.Take();
    if (!e) {
        world.Report("Stacking Buffer full Error. Please contact techincal support\n");
        return nullptr;
    }
    e->visitMark = 0;
    e->unsettled = 1;
    e->noSupport = 0;
    e->island = nullptr;
    e->body = nullptr;
    e->visitStamp = 0;
    return e;
}

void FreeStackElement(TRigidBody* body) {
    TStackElement* e = body->stackElement;
    if (!e) return;
    if (e->island) e->island->Remove(e);
    body->world->stackingBuffer.Give(e);
    body->stackElement = nullptr;
}

void MoveStackElement(TStackElement* e, TStackIsland* dest) {
    if (e->island == dest) return;
    if (e->island) e->island->Remove(e);
    dest->Append(e);
}

void ReturnStackIsland(TWorld& world, TStackIsland* island) {
    if (!island || island->ground || !island->inUse) return;
    island->first = island->last = nullptr;
    island->count = 0;
    world.islandPool.GiveUsed(island);
}

void TStackIsland::MergeInto(TStackIsland* dest) {
    if (!first || dest == this) return;
    for (TStackElement* e = first; e; e = e->next) e->island = dest;
    first->prev = dest->last;
    if (dest->last)
        dest->last->next = first;
    else
        dest->first = first;
    dest->last = last;
    dest->count += count;
    first = last = nullptr;
    count = 0;
}

int32_t TRigidBody::CreateStackElement(const TRestingContact& support) {
    TStackElement* e = TakeStackElement(*world);
    if (!e) return 0;
    ClearRestingContacts();
    e->body = this;
    e->unsettled = 0;
    stackElement = e;
    AddRestingContact(support);
    TRigidBody* partner = RigidSide(support.partner);
    if (!partner) {
        world->groundIsland.Append(e);
        return 1;
    }
    return JoinPartner(*world, e, partner);
}

int32_t TRigidBody::LinkStack(const TRestingContact& support) {
    if (!stackElement) return CreateStackElement(support);
    TStackElement* e = stackElement;
    if (e->unsettled) {
        // Its first support of its own: what it held as a support is dropped.
        e->unsettled = 0;
        ClearRestingContacts();
    }
    AddRestingContact(support);
    TRigidBody* partner = RigidSide(support.partner);
    if (!partner) return 1;
    return JoinPartner(*world, e, partner);
}

int32_t TRigidBody::CreateStackElementIn(TStackIsland* island) {
    // One element per body: a body that has one keeps it.
    if (stackElement) return 0;
    TStackElement* e = TakeStackElement(*world);
    if (!e) return 0;
    ClearRestingContacts();
    e->body = this;
    stackElement = e;
    island->Append(e);
    return 1;
}

void TRigidBody::MoveToIsland(TStackIsland* island) {
    if (!stackElement) return;
    MoveStackElement(stackElement, island);
    for (TRestingContact& slot : restingCache.slots) {
        if (!slot.inUse) continue;
        TRigidBody* p = RigidPartner(slot);
        TStackElement* pe = p ? p->stackElement : nullptr;
        if (pe && !pe->unsettled && pe->island != island) p->MoveToIsland(island);
    }
}

void TRigidBody::QueueStack() {
    if (!stackElement) return;
    TStackIsland* island = stackElement->island;
    if (!island) return;
    if (island->ground) {
        if (stackQueueArmed) {
            stackQueueArmed = 0;
            BuildRestingContactRecords(1);
        }
    } else if (!island->queued) {
        island->queued = 1;
        world->islandQueue.Append(island);
    }
}

void TStackIsland::GatherBodies() { GatherIsland(*this, 1); }

void TStackIsland::BuildRestingRecords() { GatherIsland(*this, 0); }

void TStackIsland::ResolvePenetrations() {
    for (TStackElement* e = first; e; e = e->next) e->visitMark = 0;
    for (TStackElement* e = first; e; e = e->next)
        if (!e->visitMark) e->ResolveSupportsFirst();
}

void TStackIsland::FreeElements() {
    while (TStackElement* e = first) {
        Remove(e);
        if (e->body && e->body->stackElement == e) e->body->stackElement = nullptr;
        world->stackingBuffer.Give(e);
    }
    // `ground` stays: the world's ground island remains the ground island.
    allResting = 0;
    queued = 0;
}

void TStackElement::GatherSupportsFirst(int32_t addToSet) {
    visitMark = 1;
    for (TRestingContact& slot : body->restingCache.slots) {
        if (!slot.inUse) continue;
        TRigidBody* p = RigidPartner(slot);
        if (!p || !p->stackElement || p->stackElement->visitMark) continue;
        if (addToSet) JoinDefaultSet(*body->world, p);
        if (!p->stackElement->unsettled) p->stackElement->GatherSupportsFirst(addToSet);
    }
    body->BuildRestingContactRecords(addToSet);
}

void TStackElement::ResolveSupportsFirst() {
    visitMark = 1;
    if (unsettled) return;
    for (TRestingContact& slot : body->restingCache.slots) {
        if (!slot.inUse) continue;
        TRigidBody* p = RigidPartner(slot);
        if (p && p->stackElement && !p->stackElement->visitMark) p->stackElement->ResolveSupportsFirst();
    }
    body->DepenetrateRestingContacts();
}

int32_t TStackElement::VisitPartners() const { return VisitSupports(VisitPath{this, nullptr}); }

void TStackElement::LeaveIsland() {
    TWorld& w = *body->world;
    if (!island || island->ground) {
        FreeStackElement(body);
        return;
    }
    TStackIsland* home = island;
    // Unsettled from here on, so that the supports' walk cannot take the
    // element along.
    unsettled = 1;
    TStackIsland* fresh = nullptr;
    for (TRestingContact& slot : body->restingCache.slots) {
        if (!slot.inUse) continue;
        TRigidBody* p = RigidPartner(slot);
        if (!p || !p->stackElement) continue;
        if (p->stackElement->unsettled) {
            FreeStackElement(p);
            p->ClearRestingContacts();
        } else {
            // Without a free island the supports rest on the ground island.
            if (!fresh) fresh = w.NewStackIsland(nullptr);
            p->MoveToIsland(fresh ? fresh : &w.groundIsland);
        }
        slot.Clear();
    }
    if (fresh && fresh->count == 0) ReturnStackIsland(w, fresh);
    if (home->count > 1) return;  // still a support of the bodies left on it
    FreeStackElement(body);
    ReturnStackIsland(w, home);
}

TStackIsland* TStackElement::AssignIsland(TStackIsland* given) {
    if (visitStamp == 0) {
        g_islandVisitStamp = g_islandVisitStamp == INT32_MAX ? 1 : g_islandVisitStamp + 1;
        visitStamp = g_islandVisitStamp;
        if (!island) {
            if (noSupport) unsettled = 1;
            TStackIsland* joined = given;
            if (!unsettled) {
                for (TRestingContact& slot : body->restingCache.slots) {
                    if (!slot.inUse) continue;
                    TRigidBody* p = RigidPartner(slot);
                    TStackElement* pe = p ? p->stackElement : nullptr;
                    if (!pe || pe == this) continue;
                    TStackIsland* reported = pe->AssignIsland(given);
                    if (reported && joined == given) joined = reported;
                }
            }
            joined->Append(this);
        }
    }
    return island && island != given ? island : nullptr;
}

int32_t TStackIsland::Rebuild() {
    TGrowableArray<TStackElement*>& listed = world->rebuildList;
    listed.Clear();
    while (TStackElement* e = first) {
        Remove(e);
        e->visitStamp = 0;
        listed.Append(e);
    }

    for (int32_t k = 0; k < listed.count; ++k) {
        TStackElement* e = listed[k];
        if (e->noSupport) continue;
        for (TRestingContact& slot : e->body->restingCache.slots) {
            if (!slot.inUse) continue;
            TRigidBody* p = RigidPartner(slot);
            // A partner whose element was freed earlier in this sub-step is skipped.
            TStackElement* pe = p ? p->stackElement : nullptr;
            if (!pe || pe == e) continue;
            if (pe->island && !pe->island->ground) {
                if (!e->island) {
                    pe->island->Append(e);
                } else if (e->island != pe->island) {
                    TStackIsland* source = pe->island;
                    source->MergeInto(e->island);
                    ReturnStackIsland(*world, source);
                }
            } else {
                if (!e->island) {
                    TStackIsland* fresh = IslandOfItsOwn(*world, e);
                    if (!fresh->ground) fresh->queued = queued;
                }
                MoveStackElement(pe, e->island);
            }
        }
    }

    for (int32_t k = 0; k < listed.count; ++k) {
        TStackElement* e = listed[k];
        if (!e->island) {
            world->stackingBuffer.Give(e);
            e->body->stackElement = nullptr;
        }
    }
    listed.Clear();
    return 1;
}

void MaintainStackIslands(TWorld* world) {
    TWorld& w = *world;
    TStackIsland* ground = &w.groundIsland;

    for (TStackElement* e = ground->first; e; e = e->next)
        if (AwakeOrPushed(e->body)) e->ResolveSupportsFirst();

    w.restlessIslands.Clear();
    for (TStackIsland* island = w.islandPool.usedHead; island; island = island->next) {
        island->allResting = 1;
        for (TStackElement* e = island->first; e; e = e->next)
            if (AwakeOrPushed(e->body)) {
                island->allResting = 0;
                break;
            }
        if (!island->allResting) w.restlessIslands.Append(island);
    }

    for (TBodyList<TRigidBody>* list : {&w.activeRigidBodies, &w.activeParticles})
        for (TRigidBody* b = list->head; b; b = b->next) {
            TStackElement* e = b->stackElement;
            if (!e || e->unsettled) continue;
            int32_t holding = b->RefreshRestingContacts();
            b->pushedLastStep = 0;
            const bool idleAlone = b->restState == 1 && !b->constraintSet;
            if (holding == 0) {
                if (e->island == ground) FreeStackElement(b);
                if (idleAlone) b->WakeUp();
            } else if (holding == 1 && idleAlone) {
                b->WakeUp();
            }
        }

    // Each restless island is regrouped once every five sub-steps.
    const int32_t turn = w.stepCount % 5;
    for (int32_t i = 0; i < w.restlessIslands.count; ++i) {
        TStackIsland* island = w.restlessIslands[i];
        if (i % 5 != turn || !island->inUse || island->allResting) continue;
        island->Rebuild();
        ReturnStackIsland(w, island);
    }
    w.restlessIslands.Clear();

    for (TStackIsland* island = w.islandPool.usedHead; island;) {
        TStackIsland* next = island->next;
        if (island->count == 0) ReturnStackIsland(w, island);
        island = next;
    }
}

void ResolveStacks(TWorld* world) {
    TWorld& w = *world;
    TStackIsland* ground = &w.groundIsland;
    w.contactRows.Clear();
    w.solverPass = 2;

    // Bodies resting on static geometry: one resting impulse per support.
    for (TStackElement* e = ground->first; e; e = e->next) {
        TRigidBody* b = e->body;
        if (b->restState != 0 || !b->stackQueueArmed) continue;
        b->BuildRestingContactRecords(0);
        if (w.contactRows.count == 0) continue;
        for (int32_t r = 0; r < w.contactRows.count; ++r) {
            TContactRecord& row = w.contactRows[r];
            ResolveContact(w, row.bodyA, row.bodyB, row, 2, row.scale);
        }
        w.contactRows.Clear();
        if (b->CheckRestPoseHolds() && b->CheckSupportsHold() && b->TestBalance() != 0) b->BecomeIdle();
    }

    // An island of one is no stack: a settled body rests on the ground.
    for (TStackIsland* island = w.islandPool.usedHead; island;) {
        TStackIsland* next = island->next;
        if (island->count < 2) {
            if (TStackElement* e = island->first) {
                island->Remove(e);
                if (e->unsettled) {
                    w.stackingBuffer.Give(e);
                    e->body->stackElement = nullptr;
                } else {
                    ground->Append(e);
                }
            }
            ReturnStackIsland(w, island);
        }
        island = next;
    }

    if (w.islandPool.usedHead) {
        for (TStackIsland* island = w.islandPool.usedHead; island; island = island->next) {
            if (island->allResting || island->queued) continue;
            w.islandQueue.Clear();
            w.gatheredSets.Clear();
            w.defaultConstraintSet.ReleaseAll();
            w.contactRows.Clear();
            island->GatherBodies();
            IterateRecords(w, -1.0f, 4);
            if (w.defaultConstraintSet.AllAtRest()) w.defaultConstraintSet.SetAllIdle(1);
        }
    }
    w.defaultConstraintSet.ReleaseAll();
    w.contactRows.Clear();
}
