// Windows' ANSI code pages through the browser's decoders, for platform/code_page_web.cpp. The
// browser decodes code pages but encodes only UTF-8, so a code page's encoding is the reverse of
// its decoding, built once from every byte and pair of bytes it has.
(function () {
    const labels = {
        874: 'windows-874', 932: 'shift_jis', 936: 'gbk', 949: 'euc-kr', 950: 'big5',
        1250: 'windows-1250', 1251: 'windows-1251', 1252: 'windows-1252', 1253: 'windows-1253',
        1254: 'windows-1254', 1255: 'windows-1255', 1256: 'windows-1256', 1257: 'windows-1257',
        1258: 'windows-1258',
    };
    const doubleByte = (codePage) => codePage >= 932 && codePage <= 950;
    // Pairs of bytes the browser's decoders read that Windows' code pages leave undefined: GB
    // 18030's additions to GBK, and Big5's Hong Kong and user-defined characters beyond 950.
    const beyondWindows = {
        936: [[0xA2E3, 0xA2E3], [0xA3A0, 0xA3A0], [0xA6D9, 0xA6DF], [0xA6EC, 0xA6ED],
            [0xA6F3, 0xA6F3], [0xA8BC, 0xA8BC], [0xA8BF, 0xA8BF], [0xA989, 0xA995],
            [0xFE50, 0xFEA0]],
        950: [[0x8140, 0xA0FE], [0xA3C0, 0xA3E0], [0xC6A1, 0xC6FE], [0xC740, 0xC77E],
            [0xC7A1, 0xC7FE], [0xC840, 0xC87E], [0xC8A1, 0xC8A4], [0xC8CD, 0xC8F1],
            [0xC8F5, 0xC8FE], [0xFA40, 0xFEFE]],
    };
    // Shift_JIS has the NEC-selected IBM extensions (lead bytes ED and EE) twice; Windows writes
    // their characters as the IBM extensions, and so does the browser's own encoder.
    const notWritten = { 932: [0xED, 0xEE] };
    // Big5 has two forms of U+5341 and U+5345; Windows writes the later ones, A451 and A4CA.
    const pairsNotWritten = { 950: [0xA2CC, 0xA2CE] };
    // Big5's F9FE, which Windows reads as U+2593 (DARK SHADE), the browser reads as U+FFED.
    const readAs = { 950: [['\uFFED', '\u2593']] };
    const decoders = {};
    const encodings = {};

    function decoderOf(codePage) {
        if (!(codePage in labels))
            return null;
        if (!decoders[codePage])
            decoders[codePage] = new TextDecoder(labels[codePage], { fatal: true });
        return decoders[codePage];
    }

    // Whether the bytes hold a sequence Windows' code page leaves undefined, where the browser
    // reads one: a pair of beyondWindows, or (936) one of GB 18030's four-byte sequences.
    function holdsBeyondWindows(codePage, bytes) {
        const refused = beyondWindows[codePage];
        if (!refused)
            return false;
        for (let at = 0; at < bytes.length;) {
            const lead = bytes[at];
            if (lead < 0x81 || lead > 0xFE || at + 1 === bytes.length) {
                ++at;
                continue;
            }
            const trail = bytes[at + 1];
            if (codePage === 936 && trail >= 0x30 && trail <= 0x39)
                return true;
            const pair = lead << 8 | trail;
            if (refused.some(([first, last]) => pair >= first && pair <= last))
                return true;
            at += 2;
        }
        return false;
    }

    function decode(codePage, bytes) {
        const decoder = decoderOf(codePage);
        if (!decoder || holdsBeyondWindows(codePage, bytes))
            return null;
        let text;
        try {
            text = decoder.decode(bytes);
        } catch (notDefined) {
            return null;
        }
        // Emscripten's optimiser reads no destructuring in a for-of.
        for (const pair of readAs[codePage] || [])
            text = text.replaceAll(pair[0], pair[1]);
        return text;
    }

    // The bytes of each character the code page has, the first sequence that decodes to it.
    function encodingOf(codePage) {
        if (encodings[codePage])
            return encodings[codePage];
        const table = new Map();
        const add = (sequence) => {
            const text = decode(codePage, Uint8Array.from(sequence));
            if (text !== null && [...text].length === 1 && !table.has(text))
                table.set(text, sequence);
        };
        for (let lead = 0; lead < 256; ++lead)
            add([lead]);
        if (doubleByte(codePage)) {
            for (let lead = 0x81; lead <= 0xfe; ++lead) {
                if ((notWritten[codePage] || []).includes(lead))
                    continue;
                for (let trail = 0x40; trail <= 0xfe; ++trail) {
                    if (!(pairsNotWritten[codePage] || []).includes(lead << 8 | trail))
                        add([lead, trail]);
                }
            }
        }
        encodings[codePage] = table;
        return table;
    }

    Module.kelpoDecode = decode;
    Module.kelpoEncode = function (codePage, text) {
        if (!decoderOf(codePage))
            return null;
        const table = encodingOf(codePage);
        const bytes = [];
        for (const character of text) {
            const sequence = table.get(character);
            if (!sequence)
                return null;
            bytes.push(...sequence);
        }
        return Uint8Array.from(bytes);
    };
})();
