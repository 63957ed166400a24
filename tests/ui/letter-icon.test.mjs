import assert from 'node:assert/strict';
import {test} from 'node:test';

import {LETTER_COLORS, letterColorIndex, letterOf} from '../../ui/lib/letter-icon.js';

test('the tile shows the first ASCII letter or digit, else the first character', () => {
    const cases = [
        [ '  7-Zip 24.08', '7' ],
        [ '\u3000\t7-Zip', '7' ], // ideographic space is trimmed too
        [ '微信', '微' ],
        [ '微信 WeChat', 'W' ], // an ASCII letter later in the name wins
        [ 'qq音乐', 'Q' ],
        [ '', '?' ],
        [ '   ', '?' ],
        [ undefined, '?' ],
        [ '😀表情', '😀' ], // a character outside the BMP stays whole
        [ '-_- ', '-' ],
    ];
    for (const [name, want] of cases)
        assert.equal(letterOf(name), want, JSON.stringify(name));
});

test('the tile colour comes from the 32-bit hash of the trimmed name', () => {
    const reference = (name) => {
        let h = 7n;
        for (const ch of name.trim())
            h = (h * 31n + BigInt(ch.codePointAt(0))) % 4294967296n;
        return Number(h % 11n);
    };
    assert.equal(LETTER_COLORS.length, 11);
    assert.equal(letterColorIndex(''), 7);  // 7 mod 11
    assert.equal(letterColorIndex('A'), 7); // 7*31+65 = 282 = 25*11+7
    assert.equal(letterColorIndex('B'), 8);
    assert.equal(letterColorIndex('  A  '), letterColorIndex('A'));
    // Long names overflow 32 bits many times; the wrap must be exact.
    for (const name of ['Microsoft Visual C++ 2015-2022 Redistributable (x64)', '腾讯会议', '😀'.repeat(9)]) {
        assert.equal(letterColorIndex(name), reference(name), name);
    }
});
