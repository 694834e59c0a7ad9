#!/usr/bin/python3
"""Writes aflp9_scipy.txt from aflp9_profiles.tsv (the band profiles of the nine
real AFLP runs): the three measure matrices by scipy.spatial.distance and, per
measure, linkage code and block count k = 2..5, the fcluster(maxclust=k)
partition of scipy.cluster.hierarchy.linkage and its first n - k merge heights (ascending).

M <measure> <i> <j> <value>
C <measure> <code> <k> <count> (<labels> <heights>) x count, scipy's first
Codes: 0 'complete', 1 'single', 2 'average'. Measure 0 = 1 - hamming,
1 = 1 - correlation distance, 2 = sqrt(hamming). Where closest pairs tie, every
partition that some order of the tied pairs reaches is listed (count > 1)."""
import numpy as np
from scipy.cluster.hierarchy import fcluster, linkage
from scipy.spatial.distance import pdist, squareform

names, rows = [], []
for line in open('aflp9_profiles.tsv'):
    name, bits = line.rstrip('\n').split('\t')
    names.append(name)
    rows.append([int(c) for c in bits])
X = np.array(rows, dtype=float)
n = len(rows)
distances = {0: pdist(X, 'hamming'), 1: pdist(X, 'correlation'), 2: np.sqrt(pdist(X, 'hamming'))}
methods = {0: 'complete', 1: 'single', 2: 'average'}


def outcomes(d, method, k):
    """Every partition into k clusters, with its merge heights, that the
    agglomeration reaches under some order of its tied closest pairs (within
    1e-6); scipy's own result is one of them."""
    full = squareform(d)
    combine = {'complete': max, 'single': min}.get(method, lambda v: sum(v) / len(v))

    def link(p, q):
        return combine([full[i][j] for i in p for j in q])

    found = {}

    def walk(clusters, heights):
        if len(clusters) == k:
            key = frozenset(frozenset(c) for c in clusters)
            found.setdefault(key, heights)
            return
        m = len(clusters)
        values = {(a, b): link(clusters[a], clusters[b]) for a in range(m) for b in range(a + 1, m)}
        best = min(values.values())
        for (a, b), v in values.items():
            if abs(v - best) < 1e-6:
                rest = [c for i, c in enumerate(clusters) if i not in (a, b)]
                walk(rest + [clusters[a] + clusters[b]], heights + [v])

    walk([[i] for i in range(n)], [])
    return found


def labels_of(partition):
    labels = [0] * n
    for number, block in enumerate(sorted(sorted(b) for b in partition)):
        for i in block:
            labels[i] = number + 1
    return labels


with open('aflp9_scipy.txt', 'w') as out:
    for m in range(3):
        sim = squareform(distances[m])
        for i in range(n):
            for j in range(n):
                v = sim[i][j] if m == 2 else 1 - sim[i][j]
                out.write(f'M {m} {i} {j} {v:.9f}\n')
    for m in range(3):
        for code in range(3):
            Z = linkage(distances[m], methods[code])
            for k in range(2, 6):
                labels = fcluster(Z, k, criterion='maxclust')
                scipy_partition = frozenset(frozenset(int(i) for i in np.nonzero(labels == l)[0]) for l in set(labels))
                found = outcomes(distances[m], methods[code], k)
                assert scipy_partition in found
                assert np.allclose(sorted(found[scipy_partition]), sorted(Z[:n - k, 2]))
                out.write(f'C {m} {code} {k} {len(found)}')
                for partition in [scipy_partition] + [p for p in found if p != scipy_partition]:
                    heights = ','.join(f'{h:.9f}' for h in sorted(found[partition]))
                    out.write(f' {",".join(str(l) for l in labels_of(partition))} {heights}')
                out.write('\n')
