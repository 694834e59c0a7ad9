#!/usr/bin/python3
"""Writes snapshot96.tsv: 96 samples of three SNaPshot SNPs with their generating
genotype (0 homozygous B, 1 heterozygous, 2 homozygous A) and the partition of
their angles atan(A / B) by scipy.cluster.vq.kmeans2 seeded at 0, pi/4, pi/2."""
import math
import random
import numpy as np
from scipy.cluster.vq import kmeans2

rng = random.Random(33)
rows = []
for snp in range(3):
    angles = []
    cells = []
    for q in range(96):
        genotype = (q * 7 + snp * 5) % 3
        total = rng.uniform(400, 4000) if q % 16 else rng.uniform(30, 90)
        angle = {0: 0.0, 1: math.pi / 4, 2: math.pi / 2}[genotype] + rng.gauss(0, 0.05)
        angle = min(max(angle, 0.0), math.pi / 2)
        a = int(round(total * math.sin(angle)))
        b = int(round(total * math.cos(angle)))
        cells.append((snp, q, a, b, genotype))
        angles.append(math.atan2(a, b))
    _, labels = kmeans2(np.array(angles), np.array([0, math.pi / 4, math.pi / 2]), minit='matrix')
    for cell, label in zip(cells, labels):
        rows.append(cell + (int(label),))

with open('snapshot96.tsv', 'w') as f:
    f.write('snp\tsample\theightA\theightB\tgenotype\tkmeans2\n')
    for r in rows:
        f.write('\t'.join(str(v) for v in r) + '\n')
