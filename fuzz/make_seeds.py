#!/usr/bin/env python3
"""Cuts the seed corpus of fuzz_archive from XHSTT archives.

Each archive given is cut down to a few times, resources and events, the
constraints that still apply to something, and at most one solution group
with one solution, keeping every reference consistent, so that the seeds
read and reach every part of the readers while staying a few KB each.

    fuzz/make_seeds.py OUT_DIR ARCHIVE...
"""
import os
import sys
import xml.etree.ElementTree as ET

MAX_TIMES, MAX_RESOURCES, MAX_EVENTS, MAX_PER_KIND = 12, 5, 5, 1
MAX_MEETS = 8


def ref(elt):
    return elt.get("Reference")


def cut_instance(ins):
    times = ins.find("Times")
    kept_times = set()
    for t in list(times.findall("Time")):
        if len(kept_times) < MAX_TIMES:
            kept_times.add(t.get("Id"))
        else:
            times.remove(t)

    res = ins.find("Resources")
    kept_res = set()
    for r in list(res.findall("Resource")):
        if len(kept_res) < MAX_RESOURCES:
            kept_res.add(r.get("Id"))
        else:
            res.remove(r)

    events = ins.find("Events")
    kept_events = set()
    for e in list(events.findall("Event")):
        t = e.find("Time")
        if len(kept_events) >= MAX_EVENTS or (t is not None and ref(t) not in kept_times):
            events.remove(e)
            continue
        rs = e.find("Resources")
        if rs is not None:
            for r in list(rs):
                if ref(r) is not None and ref(r) not in kept_res:
                    if r.find("Role") is not None and r.find("ResourceType") is not None:
                        del r.attrib["Reference"]
                    else:
                        rs.remove(r)
        kept_events.add(e.get("Id"))

    # groups only as far as the kept times, resources and events name them
    kept_tgs, kept_rgs, kept_egs = set(), set(), set()
    for t in times.findall("Time"):
        for x in t.iter():
            if x is not t and ref(x) is not None:
                kept_tgs.add(ref(x))
    for r in res.findall("Resource"):
        rgs = r.find("ResourceGroups")
        for x in (rgs if rgs is not None else []):
            kept_rgs.add(ref(x))
    for e in events.findall("Event"):
        for lst in ("ResourceGroups", "EventGroups"):
            l = e.find(lst)
            for x in (l if l is not None else []):
                (kept_rgs if lst == "ResourceGroups" else kept_egs).add(ref(x))
        c = e.find("Course")
        if c is not None:
            kept_egs.add(ref(c))
    for parent, kept in ((times.find("TimeGroups"), kept_tgs),
                         (res.find("ResourceGroups"), kept_rgs),
                         (events.find("EventGroups"), kept_egs)):
        for g in (list(parent) if parent is not None else []):
            if g.get("Id") not in kept:
                parent.remove(g)

    cons = ins.find("Constraints")
    per_kind = {}
    for c in list(cons):
        if per_kind.get(c.tag, 0) >= MAX_PER_KIND:
            cons.remove(c)
            continue
        applies = c.find("AppliesTo")
        for lst, kept in (("Events", kept_events), ("Resources", kept_res),
                          ("EventGroups", kept_egs), ("ResourceGroups", kept_rgs)):
            l = applies.find(lst) if applies is not None else None
            if l is not None:
                for x in list(l):
                    if ref(x) not in kept:
                        l.remove(x)
        pairs = applies.find("EventPairs") if applies is not None else None
        if pairs is not None:
            for p in list(pairs):
                if ref(p.find("FirstEvent")) not in kept_events or \
                        ref(p.find("SecondEvent")) not in kept_events:
                    pairs.remove(p)
        for lst, kept in (("Times", kept_times), ("Resources", kept_res),
                          ("TimeGroups", kept_tgs), ("ResourceGroups", kept_rgs)):
            l = c.find(lst)
            if l is not None:
                for x in list(l):
                    if ref(x) not in kept:
                        l.remove(x)
        if applies is None or not any(len(l) for l in applies):
            cons.remove(c)
            continue
        per_kind[c.tag] = per_kind.get(c.tag, 0) + 1
    return kept_times, kept_res, kept_events


def cut_solution(soln, kept_times, kept_res, kept_events):
    report = soln.find("Report")
    if report is not None:
        soln.remove(report)
    events = soln.find("Events")
    if events is None:
        return
    for e in list(events):
        if ref(e) not in kept_events or len(events) > MAX_MEETS and \
                list(events).index(e) >= MAX_MEETS:
            events.remove(e)
            continue
        t = e.find("Time")
        if t is not None and ref(t) not in kept_times:
            e.remove(t)
        rs = e.find("Resources")
        if rs is not None:
            for r in list(rs):
                if ref(r) not in kept_res:
                    rs.remove(r)


def cut(path):
    tree = ET.parse(path)
    root = tree.getroot()
    instances = root.find("Instances")
    for ins in list(instances)[1:]:
        instances.remove(ins)
    kept = cut_instance(instances[0])
    groups = root.find("SolutionGroups")
    if groups is not None:
        for g in list(groups)[1:]:
            groups.remove(g)
        for g in groups:
            for s in g.findall("Solution")[1:]:
                g.remove(s)
            for s in g.findall("Solution"):
                cut_solution(s, *kept)
    compact(root, 0)
    return ET.tostring(root, encoding="unicode")


def compact(elt, depth):
    """Drops indentation and cuts long texts (descriptions) to 40
    characters; each element down to depth 4 starts a line."""
    if elt.text is not None:
        elt.text = elt.text.strip()[:40] or None
    for child in elt:
        compact(child, depth + 1)
        child.tail = "\n" if depth < 4 else None
    if len(elt) and depth < 4:
        elt.text = "\n"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        name = os.path.splitext(os.path.basename(path))[0]
        with open(os.path.join(out, name + ".xml"), "w") as f:
            f.write(cut(path) + "\n")


if __name__ == "__main__":
    main()
