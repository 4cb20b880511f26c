#!/usr/bin/env python3
"""Writes the snack bar's pictures (assets/art/snack/): food items in three varieties, the bubble,
the table, the choice buttons and the room. Run it again after changing a colour or a shape."""
import os

OUT = os.path.join(os.path.dirname(__file__), '..', '..', 'assets', 'art', 'snack')
PLUM = '#3b2f4a'


def svg(name, w, h, body, defs=''):
    with open(os.path.join(OUT, name), 'w') as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {w} {h}" width="{w}" height="{h}">\n')
        if defs:
            f.write(f'<defs>{defs}</defs>\n')
        f.write(body)
        f.write('</svg>\n')


def grad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')


# Buns: (fill, shade, with seeds)
BUNS = [('#f6b94a', '#d98c2b', False), ('#f2a93b', '#cf7f22', True), ('#b9773f', '#8f552a', False)]
for i, (fill, shade, seeds) in enumerate(BUNS):
    seed = ''
    if seeds:
        for x, y, r in [(40, 28, -20), (62, 18, 15), (86, 24, -10), (108, 16, 25), (128, 28, 5), (150, 20, -15),
                        (74, 40, 10), (116, 38, -25), (96, 12, 0), (140, 40, 20)]:
            seed += f'<ellipse cx="{x}" cy="{y}" rx="5" ry="2.6" fill="#fff4e0" transform="rotate({r} {x} {y})"/>'
    svg(f'bun_top_{i}.svg', 200, 90,
        f'<path d="M10 78 Q10 8 100 6 Q190 8 190 78 Q190 86 180 86 H20 Q10 86 10 78 Z" fill="url(#g)" '
        f'stroke="{PLUM}" stroke-width="5" stroke-linejoin="round"/>'
        f'<path d="M40 30 Q60 16 88 14" stroke="#ffffff" stroke-width="7" stroke-linecap="round" fill="none" opacity="0.55"/>'
        + seed, grad('g', fill, shade))
    svg(f'bun_bottom_{i}.svg', 200, 56,
        f'<path d="M8 10 H192 Q196 10 194 18 Q186 50 150 50 H50 Q14 50 6 18 Q4 10 8 10 Z" fill="url(#g)" '
        f'stroke="{PLUM}" stroke-width="5" stroke-linejoin="round"/>'
        f'<rect x="12" y="10" width="176" height="8" rx="4" fill="#fff4e0" opacity="0.6"/>', grad('g', fill, shade))

# Patties: beef, chicken, veggie
PATTIES = [('#8a4b2d', '#5e3220'), ('#e7a544', '#b97322'), ('#6fbf4a', '#3f8a2e')]
for i, (fill, shade) in enumerate(PATTIES):
    marks = ''.join(f'<path d="M{x} 20 l8 -6" stroke="{shade}" stroke-width="4" stroke-linecap="round"/>'
                    for x in (40, 70, 100, 130, 160))
    svg(f'patty_{i}.svg', 200, 52,
        f'<rect x="8" y="6" width="184" height="40" rx="20" fill="url(#g)" stroke="{PLUM}" stroke-width="5"/>'
        + marks + '<path d="M30 16 Q50 10 70 12" stroke="#ffffff" stroke-width="5" stroke-linecap="round" '
        'fill="none" opacity="0.35"/>', grad('g', fill, shade))

# Cheese slices with a drip: yellow, orange, white
CHEESES = [('#ffd23f', '#e7b21c'), ('#ff9f1c', '#e07c05'), ('#fff4e0', '#e8d9bd')]
for i, (fill, shade) in enumerate(CHEESES):
    svg(f'cheese_{i}.svg', 210, 50,
        f'<path d="M6 8 H204 L196 20 Q170 22 160 26 Q150 46 140 28 Q110 22 80 24 Q64 44 54 26 Q30 22 14 20 Z" '
        f'fill="url(#g)" stroke="{PLUM}" stroke-width="5" stroke-linejoin="round"/>'
        f'<circle cx="110" cy="14" r="3" fill="{shade}"/><circle cx="40" cy="13" r="2.5" fill="{shade}"/>',
        grad('g', fill, shade))

# Salad layer: lettuce, tomato slices, pickles
svg('salad_0.svg', 220, 50,
    f'<path d="M6 22 Q20 4 36 20 Q52 4 70 20 Q88 4 106 20 Q124 4 142 20 Q160 4 178 20 Q196 4 214 22 '
    f'Q210 40 196 34 Q180 46 160 34 Q140 46 120 34 Q100 46 80 34 Q60 46 40 34 Q20 46 6 22 Z" fill="#7ed957" '
    f'stroke="{PLUM}" stroke-width="5" stroke-linejoin="round"/>'
    '<path d="M30 26 Q60 20 90 26" stroke="#c6f5a8" stroke-width="4" fill="none" stroke-linecap="round"/>')
svg('salad_1.svg', 220, 50,
    ''.join(f'<ellipse cx="{x}" cy="25" rx="34" ry="17" fill="#ff5a5f" stroke="{PLUM}" stroke-width="5"/>'
            f'<ellipse cx="{x}" cy="25" rx="22" ry="9" fill="#ff8a8d"/>'
            f'<circle cx="{x - 8}" cy="24" r="3" fill="#fff4e0"/><circle cx="{x + 8}" cy="26" r="3" fill="#fff4e0"/>'
            for x in (44, 110, 176)))
svg('salad_2.svg', 220, 50,
    ''.join(f'<ellipse cx="{x}" cy="25" rx="26" ry="15" fill="#9bd44c" stroke="{PLUM}" stroke-width="5"/>'
            f'<ellipse cx="{x}" cy="25" rx="15" ry="7" fill="#c9ef8e"/>'
            for x in (34, 86, 138, 190)))

# Drinks: orange juice, strawberry shake, blue lemonade
DRINKS = [('#ff9f1c', '#ffd23f'), ('#f15bb5', '#ffb3de'), ('#3a86ff', '#9fd0ff')]
for i, (fill, light) in enumerate(DRINKS):
    svg(f'drink_{i}.svg', 100, 160,
        f'<path d="M60 4 L52 40" stroke="{PLUM}" stroke-width="9" stroke-linecap="round"/>'
        f'<path d="M60 4 L52 40" stroke="#ff5a5f" stroke-width="4" stroke-linecap="round"/>'
        f'<path d="M14 34 H86 L76 150 Q75 156 68 156 H32 Q25 156 24 150 Z" fill="#ffffff" stroke="{PLUM}" '
        f'stroke-width="5" stroke-linejoin="round" opacity="0.95"/>'
        f'<path d="M20 56 H80 L72 146 Q71 150 66 150 H34 Q29 150 28 146 Z" fill="url(#g)"/>'
        f'<path d="M30 64 L36 140" stroke="#ffffff" stroke-width="6" stroke-linecap="round" opacity="0.5"/>'
        f'<circle cx="62" cy="90" r="5" fill="#ffffff" opacity="0.6"/><circle cx="54" cy="118" r="3.5" fill="#ffffff" opacity="0.6"/>',
        grad('g', light, fill))

svg('plate.svg', 300, 70,
    f'<ellipse cx="150" cy="40" rx="144" ry="26" fill="#b8b0c8" stroke="{PLUM}" stroke-width="5"/>'
    f'<ellipse cx="150" cy="34" rx="140" ry="24" fill="#ffffff" stroke="{PLUM}" stroke-width="5"/>'
    '<ellipse cx="150" cy="34" rx="100" ry="14" fill="#f1ecf7"/>')

svg('cloud_small.svg', 100, 80,
    f'<ellipse cx="50" cy="40" rx="44" ry="34" fill="#ffffff" stroke="{PLUM}" stroke-width="5"/>'
    '<ellipse cx="36" cy="28" rx="14" ry="8" fill="#e6f6ff"/>')
svg('cloud_big.svg', 300, 200,
    f'<path d="M60 170 Q10 170 16 126 Q6 84 50 74 Q54 24 108 30 Q140 0 180 24 Q236 10 250 62 Q296 72 286 118 '
    f'Q298 168 240 170 Z" fill="#ffffff" stroke="{PLUM}" stroke-width="6" stroke-linejoin="round"/>'
    '<path d="M60 84 Q70 60 100 56" stroke="#dff2ff" stroke-width="10" stroke-linecap="round" fill="none"/>')

svg('button.svg', 120, 120,
    f'<circle cx="60" cy="64" r="54" fill="#d0493f" stroke="{PLUM}" stroke-width="5"/>'
    f'<circle cx="60" cy="58" r="52" fill="url(#g)" stroke="{PLUM}" stroke-width="5"/>'
    '<circle cx="60" cy="58" r="40" fill="#ffffff"/>'
    '<path d="M28 36 Q40 20 60 18" stroke="#ffffff" stroke-width="7" stroke-linecap="round" fill="none" opacity="0.6"/>',
    grad('g', '#ff7a7e', '#ff5a5f'))

svg('table.svg', 400, 150,
    f'<rect x="40" y="40" width="26" height="110" fill="#b06a32" stroke="{PLUM}" stroke-width="5"/>'
    f'<rect x="334" y="40" width="26" height="110" fill="#b06a32" stroke="{PLUM}" stroke-width="5"/>'
    f'<rect x="6" y="8" width="388" height="44" rx="14" fill="url(#g)" stroke="{PLUM}" stroke-width="6"/>'
    '<rect x="20" y="14" width="360" height="10" rx="5" fill="#ffd9a8" opacity="0.8"/>',
    grad('g', '#f0a35e', '#c97a3a'))

# The room: a warm wall with a striped awning window, a menu board of pictures, a counter with stools.
stripes = ''.join(f'<path d="M{x} 96 h40 v34 q-20 16 -40 0 Z" fill="{c}" stroke="{PLUM}" stroke-width="3"/>'
                  for x, c in zip(range(150, 470, 40), ['#ff5a5f', '#fff4e0'] * 4))
stripes2 = ''.join(f'<path d="M{x} 96 h40 v34 q-20 16 -40 0 Z" fill="{c}" stroke="{PLUM}" stroke-width="3"/>'
                   for x, c in zip(range(1450, 1770, 40), ['#3a86ff', '#fff4e0'] * 4))
menu_items = ''
for j, (x, c) in enumerate([(1130, '#f6b94a'), (1230, '#ff9f1c'), (1330, '#f15bb5')]):
    menu_items += (f'<circle cx="{x}" cy="150" r="36" fill="#fff4e0" opacity="0.9"/>'
                   f'<circle cx="{x}" cy="150" r="24" fill="{c}" stroke="{PLUM}" stroke-width="3"/>')
svg('background.svg', 1920, 800,
    f'<rect x="0" y="0" width="1920" height="800" fill="url(#wall)"/>'
    f'<rect x="0" y="560" width="1920" height="240" fill="#e7c79a"/>'
    + ''.join(f'<rect x="{x}" y="560" width="120" height="240" fill="#dcb887"/>' for x in range(0, 1920, 240)) +
    f'<rect x="0" y="548" width="1920" height="18" fill="#c98f5a" stroke="{PLUM}" stroke-width="3"/>'
    f'<rect x="160" y="130" width="300" height="250" rx="16" fill="#8fd3ff" stroke="{PLUM}" stroke-width="6"/>'
    '<circle cx="400" cy="190" r="30" fill="#ffd23f"/>'
    '<path d="M160 330 Q240 280 320 320 Q400 290 460 320 V380 H160 Z" fill="#7ed957"/>'
    f'<path d="M310 130 V380 M160 255 H460" stroke="{PLUM}" stroke-width="6"/>' + stripes +
    f'<rect x="1460" y="130" width="300" height="250" rx="16" fill="#8fd3ff" stroke="{PLUM}" stroke-width="6"/>'
    '<path d="M1460 330 Q1540 290 1620 320 Q1700 280 1760 320 V380 H1460 Z" fill="#7ed957"/>'
    f'<path d="M1610 130 V380 M1460 255 H1760" stroke="{PLUM}" stroke-width="6"/>' + stripes2 +
    f'<rect x="1060" y="90" width="340" height="120" rx="18" fill="#4a3b5c" stroke="{PLUM}" stroke-width="6"/>'
    + menu_items.replace('cy="150"', 'cy="150"') +
    f'<path d="M0 470 Q480 430 960 470 Q1440 510 1920 470 V548 H0 Z" fill="#ffc98a" opacity="0.6"/>',
    '<linearGradient id="wall" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe6b8"/>'
    '<stop offset="1" stop-color="#ffd39a"/></linearGradient>')
print('snack pictures written to', os.path.normpath(OUT))
