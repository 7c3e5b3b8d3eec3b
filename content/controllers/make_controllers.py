#!/usr/bin/env python3
"""Writes the dinosaurs' animator controllers (*.json next to this script).

The controllers are data the game reads by name: parameter order, state names and tags
must stay exactly as the creature code expects them, so they are generated from one
readable description per species instead of being edited by hand. Run it again after
changing a description and commit the JSON files with it; "--check" only compares what
it would write with the files there (a test runs it), "--dir DIR" uses another folder.

Island parameters: "Attack" first (every island species can attack), then "OnGround"
for the jumpers, then "Move", "Idle", "Turn" and the player's "Revival" trigger.
"Move": 0 stand, 1 walk, 2 run, -1 back, -10 / 10 turn clockwise / counter-clockwise,
3 jump. "Idle": 0 none, 1 the gait's variant, n an idle, eat, drink or sleep index of
the species, -1 dead.
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# File name -> text, filled by Controller.write and written or compared by main().
OUTPUT = {}


def cond(text):
    """'Move=1', 'Move!=0', 'Move>0', 'Move<0', 'Attack', '!Attack'."""
    for op, mode in (("!=", "notEqual"), ("=", "equals"), (">", "greater"), ("<", "less")):
        if op in text:
            name, value = text.split(op)
            return {"mode": mode, "parameter": name, "threshold": float(value)}
    if text.startswith("!"):
        return {"mode": "ifNot", "parameter": text[1:]}
    return {"mode": "if", "parameter": text}


class Controller:
    def __init__(self, name, prefix, parameters):
        self.name = name
        self.prefix = prefix
        self.parameters = parameters  # [(name, type)]
        self.states = {}
        self.order = []
        self.any = []
        self.default = None

    def state(self, short, tag="", loop=None, speed=1.0, clip=None, behaviours=None, bare=False):
        # Talking reaction states keep their bare names ("touchHead"); the rest carry
        # the species prefix.
        name = short if bare else self.prefix + "|" + short
        if name in self.states:
            return name
        s = {"name": name, "clip": clip or name, "speed": speed}
        if tag:
            s["tag"] = tag
        if loop is not None:
            s["loop"] = loop
        if behaviours:
            s["behaviours"] = behaviours
        s["transitions"] = []
        self.states[name] = s
        self.order.append(name)
        if self.default is None:
            self.default = name
        return name

    def name_of(self, short):
        if short in self.states:
            return short
        return self.prefix + "|" + short

    def t(self, frm, to, *conds, exit=None, dur=0.2, interrupt="none"):
        tr = {"to": self.name_of(to), "duration": dur, "conditions": [cond(c) for c in conds]}
        if exit is not None:
            tr["hasExitTime"] = True
            tr["exitTime"] = exit
        if interrupt != "none":
            tr["interruption"] = interrupt
        self.states[self.name_of(frm)]["transitions"].append(tr)

    def any_t(self, to, *conds, dur=0.1, self_ok=False):
        tr = {"to": self.name_of(to), "duration": dur, "conditions": [cond(c) for c in conds]}
        if self_ok:
            tr["canTransitionToSelf"] = True
        self.any.append(tr)

    def write(self, filename):
        for name in self.order:
            for tr in self.states[name]["transitions"]:
                assert tr["to"] in self.states, (self.name, name, tr["to"])
        for tr in self.any:
            assert tr["to"] in self.states, (self.name, tr["to"])
        data = {
            "name": self.name,
            "parameters": [{"name": n, "type": t} for n, t in self.parameters],
            "layers": [{"name": "Base Layer", "defaultState": self.default,
                        "states": [self.states[n] for n in self.order],
                        "anyStateTransitions": self.any}],
        }
        assert filename not in OUTPUT, filename
        OUTPUT[filename] = json.dumps(data, indent=1) + "\n"


def island_parameters(jumper):
    p = [("Attack", "bool")]
    if jumper:
        p.append(("OnGround", "bool"))
    p += [("Move", "int"), ("Idle", "int"), ("Turn", "float"), ("Revival", "trigger")]
    return p


def oneshot(c, hub, state, *conds, back=None, exit=1.0):
    """`state` plays once from `hub` when `conds` hold, then returns."""
    c.state(state, loop=False)
    c.t(hub, state, *conds)
    c.t(state, back or hub, exit=exit, dur=0.25)


def chain(c, hub, index, states, hold, leave=None):
    """An idle-index action: hub -> states[0] -> ... -> hold (loops while "Idle" keeps
    the index), then `leave` (a one-shot) or straight back to the hub."""
    prev = hub
    for s in states:
        c.state(s, loop=(s == hold))
        if prev == hub:
            c.t(hub, s, "Idle=%d" % index)
        else:
            c.t(prev, s, exit=1.0, dur=0.2)
        prev = s
    if leave:
        c.state(leave, loop=False)
        c.t(hold, leave, "Idle!=%d" % index)
        c.t(leave, hub, exit=1.0, dur=0.25)
    else:
        c.t(hold, hub, "Idle!=%d" % index)


def lead_in(c, frm, lead, state, *conds, back=None, exit=None):
    """`state` plays once after its lead-in `lead`, entered from `frm` when `conds` hold,
    then returns to `back` (or `frm`)."""
    c.state(lead, loop=False)
    c.state(state, loop=False)
    c.t(frm, lead, *conds, exit=exit)
    c.t(lead, state, exit=1.0)
    c.t(state, back or frm, exit=1.0)


def idles(c, hub, states, first=1):
    """One-shot idles on "Idle" = first, first + 1, ... while standing and not attacking."""
    for i, s in enumerate(states):
        oneshot(c, hub, s, "Idle=%d" % (i + first), "Move=0", "!Attack")


def feeding(c, hub, eat, lead_ins):
    """Eating on "Idle" = `eat` (EatA, then EatB held) and drinking on `eat` + 1 (EatC
    held), each after its ToEatA / ToEatC lead-in when the species has them."""
    chain(c, hub, eat, (["ToEatA"] if lead_ins else []) + ["EatA", "EatB"], hold="EatB")
    chain(c, hub, eat + 1, (["ToEatC"] if lead_ins else []) + ["EatC"], hold="EatC")


def sitting(c, hub, index, leave, from_walk=False):
    """Sitting down on "Idle" = `index` (ToSit, SitIdle, then Sleep held), growling while
    sitting on 1, getting up through `leave` on 0. With `from_walk` a walking dinosaur
    sits straight down (ToSit1)."""
    if from_walk:
        c.state("ToSit1", loop=False)
    chain(c, hub, index, ["ToSit", "SitIdle", "Sleep"], hold="Sleep", leave=leave)
    oneshot(c, "SitIdle", "SitGrowl", "Idle=1", back="SitIdle")
    c.t("SitIdle", leave, "Idle=0")
    if from_walk:
        c.t("Walk", "ToSit1", "Move=0", "Idle=%d" % index)
        c.t("ToSit1", "SitIdle", exit=1.0)


def side_attacks(c, gait, first, second):
    """Two one-shot attacks out of a gait: `first` unless turning left, `second` when
    turning left ("Turn" below -0.01)."""
    c.state(first, loop=False)
    c.state(second, loop=False)
    c.t(gait, first, "Attack", "Turn>-0.01")
    c.t(gait, second, "Attack", "Turn<-0.01")
    c.t(first, gait, exit=1.0)
    c.t(second, gait, exit=1.0)


def back_steps(c, hub):
    """Walking backwards as alternating single steps (the large bipeds have no backward walk)."""
    c.state("Step1-", loop=False)
    c.state("Step2-", loop=False)
    c.t(hub, "Step1-", "Move=-1")
    c.t("Step1-", "Step2-", "Move=-1", exit=1.0)
    c.t("Step2-", "Step1-", "Move=-1", exit=1.0)
    c.t("Step1-", hub, exit=1.0)
    c.t("Step2-", hub, exit=1.0)


def large_biped(c, turn_right, turn_left):
    """The large bipeds' frame: two standing poses (Idle1A, the hub, and Idle2A), walk
    and run with single steps for backing up, turns on the spot, and two strafe stances
    (how the second is reached is the species' own). Returns the hub."""
    hub = c.state("Idle1A", loop=True)
    c.state("Idle2A", loop=True)
    locomotion(c, hub, back=None)
    turns(c, hub, turn_right, turn_left)
    back_steps(c, hub)
    strafes(c, hub, "Strafe1+", "Strafe1-")
    c.state("Strafe2+", loop=True)
    c.state("Strafe2-", loop=True)
    return hub


def stand_attacks(c, hub):
    """Standing attacks: a step to either side by "Turn", a bite on "Idle" 1, else a lunge."""
    oneshot(c, hub, "StepAtk1", "Attack", "Move=0", "Turn>0.3")
    oneshot(c, hub, "StepAtk2", "Attack", "Move=0", "Turn<-0.3")
    oneshot(c, hub, "IdleAtk1", "Attack", "Move=0", "Idle=1")
    oneshot(c, hub, "IdleAtk2", "Attack", "Move=0")


def locomotion(c, hub, walk="Walk", walk_growl="WalkGrowl", run="Run", run_growl="RunGrowl", back="Walk-",
               back_growl=None):
    c.state(walk, loop=True)
    c.state(run, loop=True)
    c.t(hub, walk, "Move=1")
    c.t(hub, run, "Move=2")
    c.t(walk, run, "Move=2")
    c.t(walk, hub, "Move=0")
    c.t(run, walk, "Move=1")
    c.t(run, hub, "Move=0")
    if walk_growl:
        c.state(walk_growl, loop=True)
        c.t(walk, walk_growl, "Move=1", "Idle=1")
        c.t(walk_growl, walk, "Idle!=1")
        c.t(walk_growl, hub, "Move=0")
    if run_growl:
        c.state(run_growl, loop=True)
        c.t(run, run_growl, "Move=2", "Idle=1")
        c.t(run_growl, run, "Idle!=1")
        c.t(run_growl, hub, "Move=0")
    if back:
        c.state(back, loop=True)
        c.t(hub, back, "Move=-1")
        c.t(walk, back, "Move=-1")
        c.t(back, hub, "Move!=-1")
        if back_growl:
            c.state(back_growl, loop=True)
            c.t(back, back_growl, "Idle=1")
            c.t(back_growl, back, "Idle!=1")
            c.t(back_growl, hub, "Move!=-1")


def turns(c, hub, right, left):
    """Turning on the spot: "Move" -10 turns clockwise (right), 10 counter-clockwise."""
    c.state(right, loop=True)
    c.state(left, loop=True)
    c.t(hub, right, "Move=-10", "!Attack")
    c.t(hub, left, "Move=10", "!Attack")
    c.t(right, hub, "Move!=-10")
    c.t(left, hub, "Move!=10")


def strafes(c, hub, right, left, turning=False):
    """Side-attack stance: turning with "Attack" on sidesteps instead. With `turning`
    the species has no turns of its own: standing "Move" -10 / 10 without attack
    sidesteps as well."""
    c.state(right, loop=True)
    c.state(left, loop=True)
    c.t(hub, right, "Move=-10", "Attack")
    c.t(hub, left, "Move=10", "Attack")
    c.t(right, hub, "Move!=-10")
    c.t(left, hub, "Move!=10")
    if turning:
        c.t(hub, right, "Move=-10", "!Attack")
        c.t(hub, left, "Move=10", "!Attack")


def deaths(c, pairs):
    """(idle A, death, reversed death): dying goes through the idle A pose, as the
    species controllers expect; "Revival" plays the death backwards."""
    for idle_a, die, undie in pairs:
        c.state(die, loop=False)
        c.state(undie, loop=False)
        c.t(idle_a, die, "Idle=-1", dur=0.3)
        c.t(die, undie, "Revival", dur=0.1)
        c.t(undie, pairs[0][0], exit=1.0, dur=0.25)


def jumps(c, hub, walk, run):
    for s in ("IdleJumpStart", "RunJumpStart", "IdleJumpEnd", "RunJumpEnd"):
        c.state(s, loop=False)
    c.state("JumpIdle", loop=True)
    c.state("JumpAtk", loop=False)
    c.t(hub, "IdleJumpStart", "Move=3")
    c.t(walk, "RunJumpStart", "Move=3")
    c.t(run, "RunJumpStart", "Move=3")
    c.t("IdleJumpStart", "JumpIdle", exit=1.0, dur=0.1)
    c.t("RunJumpStart", "JumpIdle", exit=1.0, dur=0.1)
    c.t("JumpIdle", "JumpAtk", "Attack", "!OnGround")
    c.t("JumpAtk", "JumpIdle", exit=1.0, dur=0.1)
    c.t("JumpIdle", "IdleJumpEnd", "OnGround", "Move<1", dur=0.1)
    c.t("JumpIdle", "RunJumpEnd", "OnGround", "Move>0", dur=0.1)
    c.t("JumpAtk", "IdleJumpEnd", "OnGround", dur=0.1)
    c.t("IdleJumpEnd", hub, exit=1.0)
    c.t("RunJumpEnd", run, "Move=2", exit=0.8)
    c.t("RunJumpEnd", hub, exit=1.0)


# --- island species -------------------------------------------------------------

def anky():
    c = Controller("Ankylosaurus", "Anky", island_parameters(False))
    hub = c.state("Idle1A", loop=True)
    c.state("Idle2A", loop=True)
    locomotion(c, hub)
    c.state("Run_2", loop=True)
    c.t("Run", "Run_2", "Move=2", "Attack")
    c.t("Run_2", "Run", "!Attack")
    c.t("Run_2", hub, "Move=0")
    turns(c, hub, "Step1", "Step2")
    c.state("Step1-", loop=False)
    c.state("Step2-", loop=False)
    c.t("Walk-", "Step1-", "Move=-10")
    c.t("Walk-", "Step2-", "Move=10")
    c.t("Step1-", hub, exit=1.0)
    c.t("Step2-", hub, exit=1.0)
    strafes(c, hub, "Strafe1+", "Strafe1-")
    c.state("Strafe2+", loop=True)
    c.state("Strafe2-", loop=True)
    c.t(hub, "Strafe2+", "Move=-1", "Attack")
    c.t("Strafe2+", hub, "Move!=-1")
    c.t(hub, "Strafe2-", "Move=2", "Attack")
    c.t("Strafe2-", hub, "Move!=2")
    # Attacks: a standing stance with side swings of the club.
    c.state("AtkIdle", loop=True)
    c.t(hub, "AtkIdle", "Attack", "Move=0")
    c.t("AtkIdle", hub, "!Attack")
    for s, when in (("Atk1+", "Turn>0.5"), ("Atk1-", "Turn<-0.5"), ("Atk2+", "Turn>0.2"), ("Atk2-", "Turn<-0.2")):
        oneshot(c, "AtkIdle", s, when, "Attack", back="AtkIdle")
    oneshot(c, "AtkIdle", "AtkGrowl", "Idle=1", back="AtkIdle")
    oneshot(c, "AtkIdle", "Atk0", "Idle=2", back="AtkIdle")
    # Idle indices 1, 2, 3 (idle4 is 0), eat 4, drink 5, sleep 6.
    oneshot(c, hub, "Idle1B", "Idle=1", "Move=0", "!Attack")
    lead_in(c, hub, "ToIdle1C", "Idle1C", "Idle=2", "Move=0", "!Attack")
    c.t(hub, "Idle2A", "Idle=3", "Move=0", "!Attack")
    c.t("Idle2A", hub, "Move!=0")
    oneshot(c, "Idle2A", "Idle2B", "Idle=3", exit=1.0)
    lead_in(c, "Idle2A", "ToIdle2C", "Idle2C", "Idle=0", "Move=0", back=hub)
    feeding(c, hub, 4, lead_ins=True)
    c.state("ToSit1", loop=False)
    c.state("ToSit1-", loop=False)  # both stand ahead of the sitting states in the controller
    sitting(c, hub, 6, leave="ToSit1-", from_walk=True)
    deaths(c, [("Idle1A", "Die1", "Die1-"), ("Idle2A", "Die2", "Die2-")])
    c.write("anky.json")


def small_theropod(name, prefix, extra_idles, filename, growl_back=True, to_eat=False):
    c = Controller(name, prefix, island_parameters(True))
    hub = c.state("IdleA", loop=True)
    locomotion(c, hub, walk_growl="WalkGrowl" if prefix != "Comp" else None,
               back_growl="WalkGrowl-" if growl_back else None)
    jumps(c, hub, "Walk", "Run")
    strafes(c, hub, "Strafe+", "Strafe-", turning=True)
    side_attacks(c, "Run", "RunAtk1", "RunAtk2")
    oneshot(c, hub, "IdleAtk1", "Attack", "Move=0", "Turn>0.2")
    oneshot(c, hub, "IdleAtk2", "Attack", "Move=0", "Turn<-0.2")
    oneshot(c, hub, "IdleAtk3", "Attack", "Move=0", "Idle=1")
    oneshot(c, hub, "GroundAtk", "Attack", "Move=0")
    idles(c, hub, ["IdleB", "IdleC", "IdleD", "IdleE"])
    for s in extra_idles:  # the talking scene's patrol variants ("IdleC2" ...)
        c.state(s, loop=False)
        c.t(s, hub, exit=1.0)
    feeding(c, hub, 5, lead_ins=to_eat)
    leave = "ToSleep-" if prefix != "Comp" else None
    chain(c, hub, 7, ["ToSleep", "Sleep"], hold="Sleep", leave=leave)
    deaths(c, [("IdleA", "Die", "Die-")])
    c.write(filename)


def large_theropod():
    c = Controller("Carnotaurus", "Carn", island_parameters(False))
    hub = large_biped(c, "Step1+", "Step2+")
    c.t("Strafe1+", "Strafe2+", "Move=-10", "Idle=1")
    c.t("Strafe2+", "Strafe1+", "Idle!=1")
    c.t("Strafe1-", "Strafe2-", "Move=10", "Idle=1")
    c.t("Strafe2-", "Strafe1-", "Idle!=1")
    side_attacks(c, "Walk", "WalkAtk1", "WalkAtk2")
    c.t("Run", "WalkAtk1", "Attack")
    stand_attacks(c, hub)
    # Idles 1..4, eat 5, drink 6, sleep 7.
    oneshot(c, hub, "Idle1B", "Idle=1", "Move=0", "!Attack")
    lead_in(c, hub, "ToIdle1C", "Idle1C", "Idle=2", "Move=0", "!Attack")
    c.state("ToIdle2A", loop=False)
    c.t(hub, "ToIdle2A", "Idle=3", "Move=0", "!Attack")
    c.t("ToIdle2A", "Idle2A", exit=1.0)
    c.t("Idle2A", hub, "Move!=0")
    c.t("Idle2A", hub, "Idle=0", exit=0.9)
    lead_in(c, "Idle2A", "ToIdle2B", "Idle2B", "Idle=3", exit=0.9)
    oneshot(c, "Idle2A", "Idle2C", "Idle=4")
    lead_in(c, hub, "ToIdle2D", "Idle2D", "Idle=4", "Move=0", "!Attack")
    feeding(c, hub, 5, lead_ins=True)
    chain(c, hub, 7, ["ToSleep1", "ToSleep2", "Sleep"], hold="Sleep")
    deaths(c, [("Idle1A", "Die1", "Die1-"), ("Idle2A", "Die2", "Die2-")])
    c.write("carn.json")


def pachy():
    c = Controller("Pachycephalosaurus", "Pachy", island_parameters(False))
    hub = c.state("IdleA", loop=True)
    locomotion(c, hub, back_growl="WalkGrowl-")
    strafes(c, hub, "Strafe+", "Strafe-", turning=True)
    c.state("RunAtk", loop=False)
    c.t("Run", "RunAtk", "Attack")
    c.t("RunAtk", "Run", exit=1.0)
    oneshot(c, hub, "IdleAtk", "Attack", "Move=0")
    # Idles 1..3 (idle4 is 0), eat 4, drink 5, sleep 6.
    c.state("ToIdle2A", loop=False)  # a crouch-and-rise variant of the third idle
    c.t(hub, "ToIdle2A", "Idle=3", "Move=0", "!Attack", "Turn<-0.3")
    c.t("ToIdle2A", hub, exit=1.0)
    idles(c, hub, ["IdleB", "IdleC", "IdleD"])
    feeding(c, hub, 4, lead_ins=False)
    # Two ways down to sleep: the quick one, or kneeling first when turned away.
    c.state("ToSleep1", loop=False)
    c.state("ToSleep2", loop=False)
    c.t(hub, "ToSleep1", "Idle=6", "Turn<-0.3")
    chain(c, hub, 6, ["ToSleep", "Sleep"], hold="Sleep", leave="ToSleep-")
    c.t("ToSleep1", "ToSleep2", exit=1.0)
    c.t("ToSleep2", "Sleep", exit=1.0)
    deaths(c, [("IdleA", "Die", "Die-")])
    c.write("pachy.json")


def para():
    c = Controller("Parasaurolophus", "Para", island_parameters(False))
    hub = large_biped(c, "Step1", "Step2")
    c.t("Strafe1+", "Strafe2+", "Idle=1")
    c.t("Strafe2+", hub, "Move!=-10")
    c.t("Strafe1-", "Strafe2-", "Idle=1")
    c.t("Strafe2-", hub, "Move!=10")
    side_attacks(c, "Walk", "WalkAtk1", "WalkAtk2")
    stand_attacks(c, hub)
    # Idles 1..3 (+ the rise, index 4), eat 5, drink 6, sleep 7.
    oneshot(c, hub, "Idle1B", "Idle=1", "Move=0", "!Attack")
    oneshot(c, hub, "Idle1C", "Idle=2", "Move=0", "!Attack")
    lead_in(c, hub, "ToIdle1D", "Idle1D", "Idle=3", "Move=0", "!Attack", back="Idle2A")
    c.t("Idle2A", hub, "Move!=0")
    c.t("Idle2A", hub, "Idle=0", exit=0.9)
    oneshot(c, "Idle2A", "Idle2B", "Idle=3", exit=1.0)
    oneshot(c, "Idle2A", "Idle2C", "Idle=2", exit=1.0)
    for n in ("1", "2"):
        c.state("ToRise" + n, loop=False)
        c.state("Rise%sGrowl" % n, loop=False)
        c.state("ToRise%s-" % n, loop=False)
        c.t("ToRise" + n, "Rise%sGrowl" % n, exit=1.0)
        c.t("Rise%sGrowl" % n, "ToRise%s-" % n, exit=1.0)
        c.t("ToRise%s-" % n, hub, exit=1.0)
    c.t(hub, "ToRise1", "Idle=4", "Turn>-0.01")
    c.t(hub, "ToRise2", "Idle=4", "Turn<-0.01")
    feeding(c, hub, 5, lead_ins=True)
    sitting(c, hub, 7, leave="ToSit-", from_walk=True)
    deaths(c, [("Idle1A", "Die1", "Die1-"), ("Idle2A", "Die2", "Die2-")])
    c.write("para.json")


def proto():
    c = Controller("Protoceratops", "Proto", island_parameters(False))
    hub = c.state("IdleA", loop=True)
    locomotion(c, hub, back_growl="WalkGrowl-")
    strafes(c, hub, "Strafe+", "Strafe-", turning=True)
    side_attacks(c, "Run", "RunAtk1", "RunAtk2")
    oneshot(c, hub, "IdleAtk", "Attack", "Move=0")
    idles(c, hub, ["IdleB", "IdleC", "IdleD", "IdleE"])
    feeding(c, hub, 5, lead_ins=False)
    sitting(c, hub, 7, leave="ToSit-")
    deaths(c, [("IdleA", "Die", "Die-")])
    c.write("proto.json")


# --- talking dinosaurs ----------------------------------------------------------

TALKING_PARAMETERS = [
    ("EnterGame", "trigger"), ("EnterTouch", "trigger"), ("EnterAction", "trigger"),
    ("TouchType", "int"), ("ActionType", "int"), ("Listen", "bool"), ("Speak", "bool"),
    ("Move", "int"), ("AIAction", "int"), ("PrologueType", "int"), ("EnterRoar", "trigger"),
]

REACTIONS = [(1, "touchHead"), (2, "touchBelly"), (3, "touchFeet1"), (4, "touchFeet2"), (5, "turnLeft"),
             (6, "turnRight")]


def talking(name, prefix, filename, big_actions, extra_parameters=()):
    c = Controller(name, prefix, TALKING_PARAMETERS + list(extra_parameters))
    idle = c.state("Idle", tag="Idle", loop=True)
    listen = c.state("Listen", tag="Idle", loop=True)
    talk = c.state("Talk", tag="Talk", loop=True)
    c.t(idle, listen, "Listen")
    c.t(listen, idle, "!Listen")
    c.t(idle, talk, "Speak")
    c.t(listen, talk, "Speak")
    c.t(talk, idle, "!Speak")
    # Entry: a random prologue variant, never the same twice in a row.
    choose = c.state("EnterChoose", tag="EnterGame", loop=False,
                     behaviours=[{"type": "RandomBehaviour", "Parameter": "PrologueType", "Range": 3}])
    c.any_t(choose, "EnterGame", dur=0)
    for i in range(3):
        s = c.state("Enter%d" % (i + 1), tag="EnterGame", loop=False)
        c.t(choose, s, "PrologueType=%d" % i, exit=0.1, dur=0.1)
        c.t(s, idle, exit=1.0, dur=0.3)
    roar = c.state("EnterRoar", tag="EnterGame", loop=False)
    c.any_t(roar, "EnterRoar", dur=0.1)
    c.t(roar, idle, exit=1.0, dur=0.3)
    # Touch reactions: the trigger starts one; a new "TouchType" while one plays
    # switches to that reaction without a new trigger.
    for t, short in REACTIONS:
        c.state(short, tag="PartsAni", loop=False, bare=True)
    for t, short in REACTIONS:
        c.any_t(short, "EnterTouch", "TouchType=%d" % t, dur=0.1)
        for u, other in REACTIONS:
            if u != t:
                c.t(short, other, "TouchType=%d" % u, dur=0.15)
        c.t(short, idle, exit=1.0, dur=0.25)
    # Big actions, numbered from 1 like the action buttons.
    for n, kind in enumerate(big_actions, start=1):
        s = c.state("Action%d" % n, tag="BigAction", loop=False, clip=prefix + "|Action" + kind)
        c.any_t(s, "EnterAction", "ActionType=%d" % n, dur=0.15)
        c.t(s, idle, exit=1.0, dur=0.3)
    # The wander AI: gaits by "Move", patrol actions and eating and drinking by
    # "AIAction".
    walk = c.state("Walk", tag="Move", loop=True)
    run = c.state("Run", tag="Move", loop=True)
    for hub in (idle, listen):
        c.t(hub, walk, "Move=1")
        c.t(hub, run, "Move=2")
    c.t(walk, run, "Move=2")
    c.t(run, walk, "Move=1")
    c.t(walk, idle, "Move=0")
    c.t(run, idle, "Move=0")
    for n in (1, 2, 5, 6):
        s = c.state("AIAction%d" % n, tag="AIAction", loop=False)
        c.t(idle, s, "AIAction=%d" % n, "Move=0")
        c.t(s, idle, exit=1.0, dur=0.25)
    eat = c.state("Eat", tag="Eat", loop=True)
    drink = c.state("Drink", tag="Drink", loop=True)
    c.t(idle, eat, "AIAction=4", "Move=0")
    c.t(eat, idle, "AIAction!=4")
    c.t(idle, drink, "AIAction=3", "Move=0")
    c.t(drink, idle, "AIAction!=3")
    c.write(filename)


def generate():
    anky()
    small_theropod("Compsognathus", "Comp", ["IdleC2", "IdleD2", "IdleE2"], "comp.json", growl_back=False)
    small_theropod("Raptor", "Rap", [], "rap.json")
    small_theropod("Microraptor", "Micro", [], "micro.json", to_eat=True)
    large_theropod()
    pachy()
    para()
    proto()
    # Big-action clip kinds: the clip library makes each from its kind.
    talking("TalkingTyrannosaurus", "Trex", "talking_trex.json",
            ["Roar", "Stomp", "Sleep", "Charge", "Eat"])
    talking("TalkingRaptor", "Rap", "talking_raptor.json", ["Roar", "Stomp", "Sleep", "Charge", "Hunt"],
            extra_parameters=[("Action4_1", "trigger"), ("Action4_2", "trigger"), ("Action4_end", "bool")])


def check(folder):
    """The names of the files in `folder` that differ from what generate() writes."""
    problems = []
    for name, text in sorted(OUTPUT.items()):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            problems.append("missing: " + name)
            continue
        with open(path) as f:
            if f.read() != text:
                problems.append("differs from the generator: " + name)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json") and name not in OUTPUT:
            problems.append("not written by the generator: " + name)
    return problems


def main():
    parser = argparse.ArgumentParser(description="Writes the animator controllers.")
    parser.add_argument("--check", action="store_true", help="compare with the files instead of writing them")
    parser.add_argument("--dir", default=HERE, help="the folder of the JSON files (default: beside this script)")
    args = parser.parse_args()
    generate()
    if args.check:
        problems = check(args.dir)
        for p in problems:
            print(p)
        if problems:
            print("run content/controllers/make_controllers.py and commit the JSON it writes")
            return 1
        return 0
    for name, text in OUTPUT.items():
        with open(os.path.join(args.dir, name), "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
