#!/usr/bin/env python3
"""Fails when the windows under src/ui include each other in a circle.

A file's module is its path without .h/.cpp; an edge is an #include of another
module of src/ui. The screen registry (app/screens), through which screens open
each other, is left out: it knows every screen by design."""
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src', 'ui')
hub = {'app/screens'}
edges = {}
for folder, _, files in os.walk(root):
    for name in files:
        if not name.endswith(('.h', '.cpp')):
            continue
        path = os.path.join(folder, name)
        module = os.path.relpath(path, root).rsplit('.', 1)[0]
        if module in hub:
            continue
        targets = edges.setdefault(module, set())
        with open(path, encoding='utf-8') as f:
            for line in f:
                m = re.match(r'\s*#include "(.*)\.h"', line)
                if m and m.group(1) != module and m.group(1) not in hub \
                        and os.path.exists(os.path.join(root, m.group(1) + '.h')):
                    targets.add(m.group(1))

# Tarjan's strongly connected components: every component of more than one
# module is a circle.
index, low, stack, on_stack, circles = {}, {}, [], set(), []


def visit(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on_stack.add(v)
    for w in edges.get(v, ()):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        component = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            component.append(w)
            if w == v:
                break
        if len(component) > 1:
            circles.append(sorted(component))


sys.setrecursionlimit(10000)
for v in sorted(edges):
    if v not in index:
        visit(v)
for c in circles:
    print('Windows that include each other:', ' '.join(c), file=sys.stderr)
sys.exit(1 if circles else 0)
