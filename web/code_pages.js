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
    const decoders = {};
    const encodings = {};

    function decoderOf(codePage) {
        if (!(codePage in labels))
            return null;
        if (!decoders[codePage])
            decoders[codePage] = new TextDecoder(labels[codePage], { fatal: true });
        return decoders[codePage];
    }

    function decode(codePage, bytes) {
        const decoder = decoderOf(codePage);
        if (!decoder)
            return null;
        try {
            return decoder.decode(bytes);
        } catch (notDefined) {
            return null;
        }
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
                for (let trail = 0x40; trail <= 0xfe; ++trail)
                    add([lead, trail]);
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
