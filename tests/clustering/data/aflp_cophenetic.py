#!/usr/bin/python3
"""Reads a band table (one sample a line: its 0/1 bands, without separators)
and writes, per measure and linkage code, the cophenetic matrix of
scipy.cluster.hierarchy.linkage over it:

    <measure> <code> <i> <j> <merge height>    for every i < j

Measure 0 = 1 - hamming (heights 1 - similarity), 1 = 1 - correlation
distance (heights 1 - r), 2 = sqrt(hamming). Codes: 0 'complete', 1 'single',
2 'average'. Usage: aflp_cophenetic.py <band table> <output>."""
import sys

import numpy as np
from scipy.cluster.hierarchy import cophenet, linkage
from scipy.spatial.distance import pdist, squareform

rows = [[int(c) for c in line.strip()] for line in open(sys.argv[1]) if line.strip()]
X = np.array(rows, dtype=float)
n = len(rows)
distances = {0: pdist(X, 'hamming'), 1: pdist(X, 'correlation'), 2: np.sqrt(pdist(X, 'hamming'))}
methods = {0: 'complete', 1: 'single', 2: 'average'}
with open(sys.argv[2], 'w') as out:
    for m in range(3):
        for code in range(3):
            matrix = squareform(cophenet(linkage(distances[m], methods[code])))
            for i in range(n):
                for j in range(i + 1, n):
                    out.write(f'{m} {code} {i} {j} {matrix[i][j]:.9f}\n')
