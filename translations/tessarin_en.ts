<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>AnalisWnd</name>
    <message>
        <source>Анализ кода</source>
        <translation>Code analysis</translation>
    </message>
    <message>
        <source>Код:</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>CodeNameLabel</source>
        <translation>CodeNameLabel</translation>
    </message>
    <message>
        <source>Результаты:</source>
        <translation>Results:</translation>
    </message>
    <message>
        <source>Вес ошибки</source>
        <translation>Error weight</translation>
    </message>
    <message>
        <source>Исправлено</source>
        <translation>Corrected</translation>
    </message>
    <message>
        <source>Не исправлено</source>
        <translation>Not corrected</translation>
    </message>
    <message>
        <source>Доля исправленных ошибок по весу:</source>
        <translation>Share of corrected errors by weight:</translation>
    </message>
    <message>
        <source>&amp;Зерно:</source>
        <translation>See&amp;d:</translation>
    </message>
    <message>
        <source>&amp;Слов на вес:</source>
        <translation>&amp;Words per weight:</translation>
    </message>
    <message>
        <source>&amp;Пересчитать</source>
        <translation>&amp;Recount</translation>
    </message>
    <message>
        <source>Неверных битов</source>
        <translation>Wrong bits</translation>
    </message>
    <message>
        <source>Исправлено, % (95 % интервал)</source>
        <translation>Corrected, % (95 % interval)</translation>
    </message>
</context>
<context>
    <name>BCHConfigForm</name>
    <message>
        <source>Настройка параметров БЧХ-кода...</source>
        <translation>BCH parameters</translation>
    </message>
    <message>
        <source>m =</source>
        <translation>m =</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>Параметр определяющий длину кодового слова</source>
        <translation>The parameter that sets the length of the code word</translation>
    </message>
    <message>
        <source>n = 2^m - 1 =</source>
        <translation>n = 2^m - 1 =</translation>
    </message>
    <message>
        <source>NLabel</source>
        <translation>NLabel</translation>
    </message>
    <message>
        <source>t = </source>
        <translation>t = </translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Количество исправляемых ошибок</source>
        <translation>Number of correctable errors</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CodeWordWnd</name>
    <message>
        <source>Информационное слово:</source>
        <translation>Information word:</translation>
    </message>
    <message>
        <source>Кодовое слово:</source>
        <translation>Code word:</translation>
    </message>
</context>
<context>
    <name>CodecWnd</name>
    <message>
        <source>CodecWnd</source>
        <translation>CodecWnd</translation>
    </message>
    <message>
        <source>Код</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>CodeNameLabel</source>
        <translation>CodeNameLabel</translation>
    </message>
    <message>
        <source>Файл источник</source>
        <translation>Source file</translation>
    </message>
    <message>
        <source>Имя:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Размер:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>InputFileEdit</source>
        <translation>InputFileEdit</translation>
    </message>
    <message>
        <source>Размер файла</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>Файл преемник</source>
        <translation>Target file</translation>
    </message>
    <message>
        <source>Имя</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Прошло (времени):</source>
        <translation>Elapsed:</translation>
    </message>
    <message>
        <source>Осталось (времени):</source>
        <translation>Remaining:</translation>
    </message>
    <message>
        <source>Скорость:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>TimeElapsedLabel</source>
        <translation>TimeElapsedLabel</translation>
    </message>
    <message>
        <source>TimeResumeLabel</source>
        <translation>TimeResumeLabel</translation>
    </message>
    <message>
        <source>SpeedLabel</source>
        <translation>SpeedLabel</translation>
    </message>
</context>
<context>
    <name>Codes</name>
    <message>
        <source>БЧХ</source>
        <translation>BCH</translation>
    </message>
    <message>
        <source>БЧХ(%d, %d)</source>
        <translation>BCH(%d, %d)</translation>
    </message>
    <message>
        <source>Примитивный двоичный БЧХ-код</source>
        <translation>Primitive binary BCH code</translation>
    </message>
    <message>
        <source>Примитивный двоичный БЧХ-код с параметрами (m, t)</source>
        <translation>Primitive binary BCH code with parameters (m, t)</translation>
    </message>
    <message>
        <source>n = %d<byte value="xd"/>
k = %d<byte value="xd"/>
t = %d<byte value="xd"/>
Порождающий многочлен = %s<byte value="xd"/>
Неприводимый многочлен = %s<byte value="xd"/>
Примитивный элемент = %s</source>
        <translation>n = %d<byte value="xd"/>
k = %d<byte value="xd"/>
t = %d<byte value="xd"/>
Generator polynomial = %s<byte value="xd"/>
Irreducible polynomial = %s<byte value="xd"/>
Primitive element = %s</translation>
    </message>
    <message>
        <source>Перемежение</source>
        <translation>Interleaving</translation>
    </message>
    <message>
        <source>Перемежение %d × %s</source>
        <translation>Interleaving %d × %s</translation>
    </message>
    <message>
        <source>n = %lld<byte value="xd"/>
k = %lld<byte value="xd"/>
t = %d<byte value="xd"/>
Глубина перемежения = %d<byte value="xd"/>
Исправляемый пакет ошибок = %lld бит (%lld байт)<byte value="xd"/>
Внутренний код: %s</source>
        <translation>n = %lld<byte value="xd"/>
k = %lld<byte value="xd"/>
t = %d<byte value="xd"/>
Interleaving depth = %d<byte value="xd"/>
Correctable error burst = %lld bits (%lld bytes)<byte value="xd"/>
Inner code: %s</translation>
    </message>
    <message>
        <source>Код Рида-Маллера</source>
        <translation>Reed-Muller code</translation>
    </message>
    <message>
        <source>Код Рида-Маллера (%d, %d)</source>
        <translation>Reed-Muller code (%d, %d)</translation>
    </message>
    <message>
        <source>n = %d<byte value="xd"/>
k = %d<byte value="xd"/>
t = %d<byte value="xd"/>
m = %d<byte value="xd"/>
r = %d</source>
        <translation>n = %d<byte value="xd"/>
k = %d<byte value="xd"/>
t = %d<byte value="xd"/>
m = %d<byte value="xd"/>
r = %d</translation>
    </message>
</context>
<context>
    <name>CoreMessages</name>
    <message>
        <source>Неверное количество бит (%d)</source>
        <translation>Invalid number of bits (%d)</translation>
    </message>
    <message>
        <source>Индекс %d выходит за допустимые пределы</source>
        <translation>Index %d is out of range</translation>
    </message>
    <message>
        <source>Многочлен не имеет обратного</source>
        <translation>The polynomial has no inverse</translation>
    </message>
    <message>
        <source>Пустая строка</source>
        <translation>Empty string</translation>
    </message>
    <message>
        <source>Недопустимое значение степени полинома</source>
        <translation>Invalid polynomial degree</translation>
    </message>
    <message>
        <source>Метод не реализован</source>
        <translation>Method not implemented</translation>
    </message>
    <message>
        <source>Неверный класс параметров метода</source>
        <translation>Invalid class of the method&apos;s parameters</translation>
    </message>
    <message>
        <source>Недопустимое значение размерности матрицы</source>
        <translation>Invalid matrix size</translation>
    </message>
    <message>
        <source>Неверная длина слова</source>
        <translation>Invalid word length</translation>
    </message>
    <message>
        <source>Степень неприводимого многочлена (%d) не равна m = %d</source>
        <translation>The degree of the irreducible polynomial (%d) is not m = %d</translation>
    </message>
    <message>
        <source>Примитивный элемент должен быть ненулевым многочленом степени меньше m = %d</source>
        <translation>The primitive element must be a nonzero polynomial of degree less than m = %d</translation>
    </message>
    <message>
        <source>Степень порождающего многочлена (%d) должна быть меньше n = %d</source>
        <translation>The degree of the generator polynomial (%d) must be less than n = %d</translation>
    </message>
    <message>
        <source>Порождающий многочлен не делит x^n + 1 (n = %d)</source>
        <translation>The generator polynomial does not divide x^n + 1 (n = %d)</translation>
    </message>
    <message>
        <source>Многочлен G не обращается в нуль в α^%d: это не порождающий многочлен БЧХ-кода с m = %d, t = %d</source>
        <translation>The polynomial G does not vanish at α^%d: it is not the generator polynomial of a BCH code with m = %d, t = %d</translation>
    </message>
    <message>
        <source>Элемент %s не является примитивным по модулю многочлена %s</source>
        <translation>The element %s is not primitive modulo the polynomial %s</translation>
    </message>
    <message>
        <source>Слишком длинная запись многочлена (%d символов)</source>
        <translation>The polynomial&apos;s text is too long (%d characters)</translation>
    </message>
    <message>
        <source>Примитивный элемент не найден: многочлен %s не является неприводимым</source>
        <translation>No primitive element found: the polynomial %s is not irreducible</translation>
    </message>
    <message>
        <source>Степень многочлена %s (%d) не равна m = %d</source>
        <translation>The degree of the polynomial %s (%d) is not m = %d</translation>
    </message>
    <message>
        <source>Многочлен %s приводим: поле GF(2^m) на нём не строится</source>
        <translation>The polynomial %s is reducible: it does not make a field GF(2^m)</translation>
    </message>
    <message>
        <source>Неверная глубина перемежения %d: допустимо от 1 до %d</source>
        <translation>Invalid interleaving depth %d: 1 to %d allowed</translation>
    </message>
    <message>
        <source>Слишком длинное слово: глубина %d × длина внутреннего кода %d = %lld бит, допустимо не больше %lld</source>
        <translation>The word is too long: depth %d × inner code length %d = %lld bits, at most %lld allowed</translation>
    </message>
    <message>
        <source>Код перемежения не может быть внутренним кодом перемежения</source>
        <translation>An interleaved code cannot be the inner code of an interleaved code</translation>
    </message>
    <message>
        <source>Не указан внутренний код перемежения</source>
        <translation>No inner code given for interleaving</translation>
    </message>
    <message>
        <source>Неверный внутренний код перемежения (свойство Inner): %s</source>
        <translation>Invalid inner code of the interleaving (property Inner): %s</translation>
    </message>
    <message>
        <source>Неверная длина слова кода перемежения</source>
        <translation>Invalid word length of the interleaved code</translation>
    </message>
    <message>
        <source>Деление многочлена %s на ноль</source>
        <translation>Division of the polynomial %s by zero</translation>
    </message>
    <message>
        <source>Недопустимое значение индекса = %d</source>
        <translation>Invalid index value = %d</translation>
    </message>
    <message>
        <source>Неверное значение параметра m = %d</source>
        <translation>Invalid value of parameter m = %d</translation>
    </message>
    <message>
        <source>Неверное значение параметра t = %d (2*t &gt; %d)</source>
        <translation>Invalid value of parameter t = %d (2*t &gt; %d)</translation>
    </message>
    <message>
        <source>Неверное значение параметра %s = %d</source>
        <translation>Invalid value of parameter %s = %d</translation>
    </message>
    <message>
        <source>Вероятность ошибки %g вне отрезка [0, 1]</source>
        <translation>Error probability %g is outside [0, 1]</translation>
    </message>
    <message>
        <source>Неверный уровень шума %d</source>
        <translation>Invalid noise level %d</translation>
    </message>
    <message>
        <source>Средняя длина пакета ошибок %g меньше 1 бита</source>
        <translation>Mean error burst length %g is below 1 bit</translation>
    </message>
    <message>
        <source>Средняя вероятность ошибки %g недостижима: она должна быть больше %g и не больше %g</source>
        <translation>Mean error probability %g cannot be reached: it must be above %g and at most %g</translation>
    </message>
    <message>
        <source>Вероятность ошибки в пакете %g должна быть больше, чем вне пакетов (%g)</source>
        <translation>The error probability in a burst %g must be above the one outside bursts (%g)</translation>
    </message>
    <message>
        <source>Пакет ошибок из %lld бит через каждые %lld бит невозможен</source>
        <translation>An error burst of %lld bits every %lld bits is impossible</translation>
    </message>
    <message>
        <source>Неверное отношение Eb/N0 %g дБ или скорость кода %g</source>
        <translation>Invalid Eb/N0 %g dB or code rate %g</translation>
    </message>
    <message>
        <source>Блок контрольных сумм закодированного файла повреждён или не на месте: %s</source>
        <translation>The checksum block of the encoded file is damaged or misplaced: %s</translation>
    </message>
    <message>
        <source>файл обрезан (%lld байт, ожидалось %lld)</source>
        <translation>the file is cut short (%lld bytes, %lld expected)</translation>
    </message>
    <message>
        <source>после него ещё %lld байт</source>
        <translation>%lld more bytes follow it</translation>
    </message>
    <message>
        <source>его контрольная сумма не сходится</source>
        <translation>its own checksum does not match</translation>
    </message>
    <message>
        <source>размер блока %u</source>
        <translation>block size %u</translation>
    </message>
    <message>
        <source>число блоков %u</source>
        <translation>block count %u</translation>
    </message>
    <message>
        <source>Не совпадает число бит в двух словах</source>
        <translation>The two words differ in their number of bits</translation>
    </message>
    <message>
        <source>Не указан код (ecc)</source>
        <translation>No code given (ecc)</translation>
    </message>
    <message>
        <source>Не указан поток ввода</source>
        <translation>No input stream given</translation>
    </message>
    <message>
        <source>Не указан поток вывода</source>
        <translation>No output stream given</translation>
    </message>
    <message>
        <source>Неверный размер буфера (%d)</source>
        <translation>Invalid buffer size (%d)</translation>
    </message>
    <message>
        <source>Неизвестная версия кодека (%d.%d) или поврежденный поток</source>
        <translation>Unknown codec version (%d.%d) or damaged stream</translation>
    </message>
    <message>
        <source>Класс &quot;%s&quot; не является кодом</source>
        <translation>Class &quot;%s&quot; is not a code</translation>
    </message>
    <message>
        <source>Источник слишком велик: %lld байт; в закодированном файле помещается не больше 4294967295 байт (4 ГиБ без 1 байта)</source>
        <translation>The source is too large: %lld bytes; an encoded file holds at most 4294967295 bytes (4 GiB less 1 byte)</translation>
    </message>
    <message>
        <source>Файл &quot;%s&quot; слишком велик: %lld байт; в закодированном файле помещается не больше 4294967295 байт (4 ГиБ без 1 байта)</source>
        <translation>The file &quot;%s&quot; is too large: %lld bytes; an encoded file holds at most 4294967295 bytes (4 GiB less 1 byte)</translation>
    </message>
    <message>
        <source>Файл &quot;%s&quot; нельзя закодировать: его размер становится известен только при чтении (/proc, /sys)</source>
        <translation>The file &quot;%s&quot; cannot be encoded: its size is known only once it is read (/proc, /sys)</translation>
    </message>
    <message>
        <source>Файл &quot;%s&quot; изменился во время чтения: в нём больше байт, чем было при открытии</source>
        <translation>The file &quot;%s&quot; changed while it was read: it has more bytes than when it was opened</translation>
    </message>
    <message>
        <source>Кодирование остановлено</source>
        <translation>Coding stopped</translation>
    </message>
    <message>
        <source>Порождающие строки кода линейно зависимы: кодер не взаимно однозначен</source>
        <translation>The code&apos;s generator rows are linearly dependent: the encoder is not one-to-one</translation>
    </message>
</context>
<context>
    <name>DecodeStepsWnd</name>
    <message>
        <source>Декодирование по шагам</source>
        <translation>Step-by-step decoding</translation>
    </message>
    <message>
        <source>Декодирование по &amp;шагам</source>
        <translation>&amp;Step-by-step decoding</translation>
    </message>
    <message>
        <source>&amp;Информационное слово:</source>
        <translation>&amp;Information word:</translation>
    </message>
    <message>
        <source>Слу&amp;чайное</source>
        <translation>R&amp;andom</translation>
    </message>
    <message>
        <source>Кодовое слово:</source>
        <translation>Code word:</translation>
    </message>
    <message>
        <source>&amp;Принятое слово (щелчок мышью или пробел меняет бит, стрелки выбирают бит):</source>
        <translation>Recei&amp;ved word (a click or the space bar flips a bit, the arrows choose one):</translation>
    </message>
    <message>
        <source>Случайные &amp;ошибки: w =</source>
        <translation>Random &amp;errors: w =</translation>
    </message>
    <message>
        <source>&amp;Внести</source>
        <translation>A&amp;dd</translation>
    </message>
    <message>
        <source>&amp;Без ошибок</source>
        <translation>&amp;No errors</translation>
    </message>
    <message>
        <source>&amp;Декодировать</source>
        <translation>Dec&amp;ode</translation>
    </message>
    <message>
        <source>&amp;Структура кода</source>
        <translation>Code s&amp;tructure</translation>
    </message>
    <message>
        <source>&amp;Найти:</source>
        <translation>&amp;Find:</translation>
    </message>
    <message>
        <source>Сохранить &amp;текст...</source>
        <translation>Save te&amp;xt...</translation>
    </message>
    <message>
        <source>Сохранить &amp;CSV...</source>
        <translation>Save &amp;CSV...</translation>
    </message>
    <message>
        <source>&amp;Закрыть</source>
        <translation>C&amp;lose</translation>
    </message>
    <message>
        <source>Спр&amp;авка</source>
        <translation>&amp;Help</translation>
    </message>
</context>
<context>
    <name>ErrorCurvesWnd</name>
    <message>
        <source>Кривые ошибок</source>
        <translation>Error curves</translation>
    </message>
    <message>
        <source>Условия</source>
        <translation>Conditions</translation>
    </message>
    <message>
        <source>&amp;Вероятность ошибки в канале от</source>
        <translation>Channel error p&amp;robability from</translation>
    </message>
    <message>
        <source>&amp;до</source>
        <translation>&amp;to</translation>
    </message>
    <message>
        <source>то&amp;чек на декаду:</source>
        <translation>points per &amp;decade:</translation>
    </message>
    <message>
        <source>С&amp;лов на точку не более:</source>
        <translation>At most &amp;words per point:</translation>
    </message>
    <message>
        <source>1000000</source>
        <translation>1000000</translation>
    </message>
    <message>
        <source>или &amp;ошибок в словах:</source>
        <translation>or word &amp;errors:</translation>
    </message>
    <message>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <source>&amp;Начальное число:</source>
        <translation>Rando&amp;m seed:</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>&amp;Пуск</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Стоп</source>
        <translation>St&amp;op</translation>
    </message>
    <message>
        <source>Сохранить &amp;рисунок...</source>
        <translation>Save p&amp;lot...</translation>
    </message>
    <message>
        <source>Сохранить &amp;таблицу...</source>
        <translation>Save t&amp;able...</translation>
    </message>
    <message>
        <source>&amp;Закрыть</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Коды</source>
        <translation>Codes</translation>
    </message>
    <message>
        <source>Добавить текущий &amp;код</source>
        <translation>Add curre&amp;nt code</translation>
    </message>
    <message>
        <source>&amp;Удалить</source>
        <translation>Remo&amp;ve</translation>
    </message>
    <message>
        <source>Ос&amp;ь:</source>
        <translation>A&amp;xis:</translation>
    </message>
    <message>
        <source>Вероятность ошибки в канале p</source>
        <translation>Channel error probability p</translation>
    </message>
    <message>
        <source>Eb/N0, дБ</source>
        <translation>Eb/N0, dB</translation>
    </message>
    <message>
        <source>Р&amp;асчётная кривая</source>
        <translation>Calc&amp;ulated curve</translation>
    </message>
    <message>
        <source>0,0001</source>
        <translation>0.0001</translation>
    </message>
    <message>
        <source>0,1</source>
        <translation>0.1</translation>
    </message>
    <message>
        <source>Eb/N&amp;0, дБ, от</source>
        <translation>Eb/N&amp;0, dB, from</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>до</source>
        <translation>to</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>0,5</source>
        <translation>0.5</translation>
    </message>
    <message>
        <source>ша&amp;г, дБ:</source>
        <translation>ste&amp;p, dB:</translation>
    </message>
</context>
<context>
    <name>ErrorPlot</name>
    <message>
        <source>Вероятность ошибки в канале p</source>
        <translation>Channel error probability p</translation>
    </message>
    <message>
        <source>Вероятность ошибки на бит после декодирования</source>
        <translation>Bit error probability after decoding</translation>
    </message>
    <message>
        <source>Без кодирования (BER = p)</source>
        <translation>Uncoded (BER = p)</translation>
    </message>
    <message>
        <source>Eb/N0, дБ</source>
        <translation>Eb/N0, dB</translation>
    </message>
    <message>
        <source>Без кодирования (BPSK)</source>
        <translation>Uncoded (BPSK)</translation>
    </message>
    <message>
        <source>Расчётная кривая (по таблице весов ошибок)</source>
        <translation>Calculated curve (from the error weight table)</translation>
    </message>
    <message>
        <source>Рисунок сохраняется только в файлы PNG и SVG: &quot;%s&quot;</source>
        <translation>Plots are saved only as PNG and SVG files: &quot;%s&quot;</translation>
    </message>
    <message>
        <source>Не удалось записать рисунок &quot;%s&quot;</source>
        <translation>Could not write the plot &quot;%s&quot;</translation>
    </message>
</context>
<context>
    <name>HelpWnd</name>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Предыдущая страница (Alt+Влево)</source>
        <translation>Previous page (Alt+Left)</translation>
    </message>
    <message>
        <source>Вперёд</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Следующая страница (Alt+Вправо)</source>
        <translation>Next page (Alt+Right)</translation>
    </message>
    <message>
        <source>Содержание</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Начальная страница руководства</source>
        <translation>Start page of the guide</translation>
    </message>
</context>
<context>
    <name>ImageDemoWnd</name>
    <message>
        <source>ImageDemoWnd</source>
        <translation>ImageDemoWnd</translation>
    </message>
    <message>
        <source>Уровень шумов:</source>
        <translation>Noise level:</translation>
    </message>
    <message>
        <source>Изображение с шумом:</source>
        <translation>Picture with noise:</translation>
    </message>
    <message>
        <source>Оригинальное изображение:</source>
        <translation>Original picture:</translation>
    </message>
    <message>
        <source>Декодированное изображение:</source>
        <translation>Decoded picture:</translation>
    </message>
</context>
<context>
    <name>InterleaveConfigForm</name>
    <message>
        <source>Настройка перемежения</source>
        <translation>Interleaving settings</translation>
    </message>
    <message>
        <source>&amp;Внутренний код:</source>
        <translation>&amp;Inner code:</translation>
    </message>
    <message>
        <source>&amp;Настройка кода...</source>
        <translation>Code &amp;settings...</translation>
    </message>
    <message>
        <source>&amp;Глубина перемежения:</source>
        <translation>Interleaving &amp;depth:</translation>
    </message>
    <message>
        <source>1024</source>
        <translation>1024</translation>
    </message>
    <message>
        <source>DepthRangeLabel</source>
        <translation>DepthRangeLabel</translation>
    </message>
    <message>
        <source>Информация о коде</source>
        <translation>Code information</translation>
    </message>
    <message>
        <source>Длина кода:</source>
        <translation>Code length:</translation>
    </message>
    <message>
        <source>Длина информационного слова:</source>
        <translation>Information word length:</translation>
    </message>
    <message>
        <source>Кол-во исправляемых ошибок:</source>
        <translation>Correctable errors:</translation>
    </message>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <source>k</source>
        <translation>k</translation>
    </message>
    <message>
        <source>t</source>
        <translation>t</translation>
    </message>
    <message>
        <source>BurstLabel</source>
        <translation>BurstLabel</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MainWnd</name>
    <message>
        <source>Tessarin v2</source>
        <translation>Tessarin v2</translation>
    </message>
    <message>
        <source>Код:</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>Настройка кода...</source>
        <translation>Code settings...</translation>
    </message>
    <message>
        <source>Настроить параметры кода</source>
        <translation>Set the parameters of the code</translation>
    </message>
    <message>
        <source>Описание кода:</source>
        <translation>Code description:</translation>
    </message>
    <message>
        <source>Дополнительно...</source>
        <translation>More...</translation>
    </message>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Код</source>
        <translation>C&amp;ode</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>&amp;Анализ кода...</source>
        <translation>Code &amp;analysis...</translation>
    </message>
    <message>
        <source>Задания</source>
        <translation>Tasks</translation>
    </message>
    <message>
        <source>Определение ошибок исправляемых кодом</source>
        <translation>Finding the errors the code corrects</translation>
    </message>
    <message>
        <source>&amp;Выход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Alt+X</source>
        <translation>Alt+X</translation>
    </message>
    <message>
        <source>&amp;Кодировать...</source>
        <translation>&amp;Encode...</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+C</translation>
    </message>
    <message>
        <source>&amp;Декодировать...</source>
        <translation>&amp;Decode...</translation>
    </message>
    <message>
        <source>Alt+D</source>
        <translation>Alt+D</translation>
    </message>
    <message>
        <source>&amp;Демонстрация...</source>
        <translation>De&amp;monstration...</translation>
    </message>
    <message>
        <source>Демонстрация</source>
        <translation>Demonstration</translation>
    </message>
    <message>
        <source>Кодовое &amp;слово</source>
        <translation>Code &amp;word</translation>
    </message>
    <message>
        <source>Показать или скрыть окно кодового слова</source>
        <translation>Show or hide the code word window</translation>
    </message>
    <message>
        <source>&amp;Кривые ошибок...</source>
        <translation>Error &amp;curves...</translation>
    </message>
    <message>
        <source>Руководство пользователя</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Декодирование по &amp;шагам...</source>
        <translation>&amp;Step-by-step decoding...</translation>
    </message>
    <message>
        <source>Как декодер исправляет слово: синдромы, локатор, голосования</source>
        <translation>How the decoder corrects a word: syndromes, locator, votes</translation>
    </message>
</context>
<context>
    <name>MiscUtils</name>
    <message>
        <source> bytes/sec</source>
        <translation> bytes/sec</translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> bytes</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Application Error</translation>
    </message>
</context>
<context>
    <name>PictureLoader</name>
    <message>
        <source>Не удаётся открыть изображение &quot;%s&quot;: у файла нет расширения (нужен JPEG, PNG или BMP)</source>
        <translation>Cannot open the picture &quot;%s&quot;: the file has no extension (JPEG, PNG or BMP is needed)</translation>
    </message>
    <message>
        <source>Не удаётся открыть изображение &quot;%s&quot;: файлы с расширением &quot;%s&quot; не поддерживаются (нужен JPEG, PNG или BMP)</source>
        <translation>Cannot open the picture &quot;%s&quot;: files with the extension &quot;%s&quot; are not supported (JPEG, PNG or BMP is needed)</translation>
    </message>
    <message>
        <source>Не удаётся открыть изображение &quot;%s&quot;: %s</source>
        <translation>Cannot open the picture &quot;%s&quot;: %s</translation>
    </message>
    <message>
        <source>Файл изображения &quot;%s&quot; пуст</source>
        <translation>The picture file &quot;%s&quot; is empty</translation>
    </message>
    <message>
        <source>Файл &quot;%s&quot; повреждён или не является изображением %s</source>
        <translation>The file &quot;%s&quot; is damaged or is not a %s picture</translation>
    </message>
    <message>
        <source>Изображение в файле &quot;%s&quot; не содержит ни одной точки</source>
        <translation>The picture in the file &quot;%s&quot; has no pixels</translation>
    </message>
    <message>
        <source>Изображение в файле &quot;%s&quot; слишком велико (%d × %d точек); допускается не более %d млн точек</source>
        <translation>The picture in the file &quot;%s&quot; is too large (%d × %d pixels); at most %d million pixels are allowed</translation>
    </message>
</context>
<context>
    <name>RMConfigForm</name>
    <message>
        <source>Настройка параметров кода Рида-Маллера</source>
        <translation>Reed-Muller code parameters</translation>
    </message>
    <message>
        <source>m=</source>
        <translation>m=</translation>
    </message>
    <message>
        <source>r=</source>
        <translation>r=</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Информация о коде</source>
        <translation>Code information</translation>
    </message>
    <message>
        <source>Длина кода:</source>
        <translation>Code length:</translation>
    </message>
    <message>
        <source>Длина информационного слова:</source>
        <translation>Information word length:</translation>
    </message>
    <message>
        <source>Кол-во исправляемых ошибок:</source>
        <translation>Correctable errors:</translation>
    </message>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <source>k</source>
        <translation>k</translation>
    </message>
    <message>
        <source>t</source>
        <translation>t</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TAnalisChart</name>
    <message>
        <source>Исправлено</source>
        <translation>Corrected</translation>
    </message>
    <message>
        <source>Не исправлено</source>
        <translation>Not corrected</translation>
    </message>
    <message>
        <source>Вес ошибки %s: исправлено %lld, не исправлено %lld</source>
        <translation>Error weight %s: %lld corrected, %lld not corrected</translation>
    </message>
    <message>
        <source> (%s %% исправлено)</source>
        <translation> (%s %% corrected)</translation>
    </message>
    <message>
        <source>, 95 %% интервал %s … %s %%</source>
        <translation>, 95 %% interval %s … %s %%</translation>
    </message>
    <message>
        <source>Не подсчитано до конца</source>
        <translation>Not counted to the end</translation>
    </message>
    <message>
        <source> (подсчёт веса не закончен: доля ещё неизвестна)</source>
        <translation> (the weight is not counted to its end: the share is not known yet)</translation>
    </message>
</context>
<context>
    <name>TAnalisWnd</name>
    <message>
        <source>оценка</source>
        <translation>estimate</translation>
    </message>
    <message>
        <source>точный подсчёт</source>
        <translation>exact count</translation>
    </message>
    <message>
        <source>Оценка по %1 случайным словам на вес (зерно %2), доли с 95 % интервалом</source>
        <translation>Estimate from %1 random words per weight (seed %2), shares with a 95 % interval</translation>
    </message>
    <message>
        <source>Точный подсчёт: каждое информационное слово с каждой ошибкой, %1 декодирований</source>
        <translation>Exact count: every information word with every error, %1 decodings</translation>
    </message>
    <message>
        <source>&amp;Точный подсчёт</source>
        <translation>&amp;Exact count</translation>
    </message>
    <message>
        <source>&amp;Оценка по выборке</source>
        <translation>&amp;Estimate from a sample</translation>
    </message>
    <message>
        <source>Неверное зерно: %1</source>
        <translation>Invalid seed: %1</translation>
    </message>
    <message>
        <source>Число слов на вес должно быть от 1 до 100 000 000: %1</source>
        <translation>The number of words per weight must be 1 to 100,000,000: %1</translation>
    </message>
    <message>
        <source>Анализ кода</source>
        <translation>Code analysis</translation>
    </message>
    <message>
        <source>Анализ кода... пожалуйста, подождите</source>
        <translation>Analysing the code... please wait</translation>
    </message>
    <message>
        <source>Анализ кода завершен</source>
        <translation>Code analysis finished</translation>
    </message>
</context>
<context>
    <name>TCodeWordWnd</name>
    <message>
        <source>Слово длиннее %d бит не показывается</source>
        <translation>Words longer than %d bits are not shown</translation>
    </message>
</context>
<context>
    <name>TCodecWnd</name>
    <message>
        <source>Байты последнего, обрезанного слова могут быть искажены.</source>
        <translation>The bytes of the last, cut word may be wrong.</translation>
    </message>
    <message>
        <source>Под угрозой искажения: %1 байт из %2.</source>
        <translation>At risk of being wrong: %1 bytes of %2.</translation>
    </message>
    <message>
        <source>Восстановление остановлено на %1 байтах из %2; файл не записан.</source>
        <translation>Restoring stopped at %1 bytes of %2; the file was not written.</translation>
    </message>
    <message>
        <source>Восстановление остановлено</source>
        <translation>Restoring stopped</translation>
    </message>
    <message>
        <source>&lt;нет данных&gt;</source>
        <translation>&lt;no data&gt;</translation>
    </message>
    <message>
        <source>Предупреждение</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Файл восстановлен не полностью.</source>
        <translation>The file was not fully restored.</translation>
    </message>
    <message>
        <source>Восстановлено байт: %lld из %u.</source>
        <translation>Bytes restored: %lld of %u.</translation>
    </message>
    <message>
        <source>Закодированный файл обрезан: недостающая часть записана нулевыми байтами.</source>
        <translation>The encoded file is cut short: the missing part was written as zero bytes.</translation>
    </message>
    <message>
        <source>Исправлено слов: %lld (бит: %lld).</source>
        <translation>Words corrected: %lld (bits: %lld).</translation>
    </message>
    <message>
        <source>Слов с неисправимыми ошибками: %lld — данные в них могут быть искажены.</source>
        <translation>Words with uncorrectable errors: %lld — their data may be wrong.</translation>
    </message>
    <message>
        <source>Контрольные суммы не сошлись: повреждены байты %1.</source>
        <translation>The checksums did not match: bytes %1 are damaged.</translation>
    </message>
    <message>
        <source>%1 и ещё %2</source>
        <translation>%1 and %2 more</translation>
    </message>
</context>
<context>
    <name>TDecodeStepsWnd</name>
    <message>
        <source>Цвета: &lt;span style=&apos;background:%1&apos;&gt;&amp;nbsp;ошибка&amp;nbsp;&lt;/span&gt; &lt;span style=&apos;background:%2&apos;&gt;&amp;nbsp;исправлена&amp;nbsp;&lt;/span&gt; &lt;span style=&apos;background:%3&apos;&gt;&amp;nbsp;пропущена&amp;nbsp;&lt;/span&gt; &lt;span style=&apos;background:%4&apos;&gt;&amp;nbsp;внесена декодером&amp;nbsp;&lt;/span&gt;</source>
        <translation>Colours: &lt;span style=&apos;background:%1&apos;&gt;&amp;nbsp;error&amp;nbsp;&lt;/span&gt; &lt;span style=&apos;background:%2&apos;&gt;&amp;nbsp;corrected&amp;nbsp;&lt;/span&gt; &lt;span style=&apos;background:%3&apos;&gt;&amp;nbsp;missed&amp;nbsp;&lt;/span&gt; &lt;span style=&apos;background:%4&apos;&gt;&amp;nbsp;made by the decoder&amp;nbsp;&lt;/span&gt;</translation>
    </message>
    <message>
        <source>%1: n = %2, k = %3</source>
        <translation>%1: n = %2, k = %3</translation>
    </message>
    <message>
        <source>%1 бит, выбраны случайно</source>
        <translation>%1 bits, chosen at random</translation>
    </message>
    <message>
        <source>%1 бит</source>
        <translation>%1 bits</translation>
    </message>
    <message>
        <source>%1 бит (см. ячейки слова)</source>
        <translation>%1 bits (see the word&apos;s cells)</translation>
    </message>
    <message>
        <source> + … (ещё членов: %1)</source>
        <translation> + … (%1 more terms)</translation>
    </message>
    <message>
        <source>&lt;b&gt;За пределами исправления&lt;/b&gt;: декодер видит больше ошибок, чем исправляет.</source>
        <translation>&lt;b&gt;Beyond correction&lt;/b&gt;: the decoder sees more errors than it corrects.</translation>
    </message>
    <message>
        <source>Ошибок не найдено: слово принято как есть.</source>
        <translation>No errors found: the word is taken as it is.</translation>
    </message>
    <message>
        <source>Исправлено бит: %1.</source>
        <translation>Bits corrected: %1.</translation>
    </message>
    <message>
        <source>&lt;p&gt;Поле GF(2&lt;sup&gt;%1&lt;/sup&gt;) по модулю многочлена &lt;tt&gt;%2&lt;/tt&gt;.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Field GF(2&lt;sup&gt;%1&lt;/sup&gt;) modulo the polynomial &lt;tt&gt;%2&lt;/tt&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Синдромы&lt;/b&gt; S&lt;sub&gt;i&lt;/sub&gt; = r(α&lt;sup&gt;i&lt;/sup&gt;):&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;i&lt;/th&gt;&lt;th&gt;S&lt;sub&gt;i&lt;/sub&gt;&lt;/th&gt;&lt;th&gt;двоичный вид&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Syndromes&lt;/b&gt; S&lt;sub&gt;i&lt;/sub&gt; = r(α&lt;sup&gt;i&lt;/sup&gt;):&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;i&lt;/th&gt;&lt;th&gt;S&lt;sub&gt;i&lt;/sub&gt;&lt;/th&gt;&lt;th&gt;binary&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Берлекэмп – Мэсси&lt;/b&gt;: на чётных шагах Δ = 0, так как S&lt;sub&gt;2j&lt;/sub&gt; = S&lt;sub&gt;j&lt;/sub&gt;&lt;sup&gt;2&lt;/sup&gt;.&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;шаг&lt;/th&gt;&lt;th&gt;Δ&lt;/th&gt;&lt;th&gt;σ(x)&lt;/th&gt;&lt;th&gt;L&lt;/th&gt;&lt;th&gt;B(x)&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Berlekamp – Massey&lt;/b&gt;: Δ = 0 on the even steps, since S&lt;sub&gt;2j&lt;/sub&gt; = S&lt;sub&gt;j&lt;/sub&gt;&lt;sup&gt;2&lt;/sup&gt;.&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;step&lt;/th&gt;&lt;th&gt;Δ&lt;/th&gt;&lt;th&gt;σ(x)&lt;/th&gt;&lt;th&gt;L&lt;/th&gt;&lt;th&gt;B(x)&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;… и ещё шагов: %1.&lt;/p&gt;</source>
        <translation>&lt;p&gt;… and %1 more steps.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>σ(α&lt;sup&gt;%1&lt;/sup&gt;) = 0 → позиция %2</source>
        <translation>σ(α&lt;sup&gt;%1&lt;/sup&gt;) = 0 → position %2</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Поиск корней&lt;/b&gt; (Ченя): %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Root search&lt;/b&gt; (Chien): %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>корней нет</source>
        <translation>no roots</translation>
    </message>
    <message>
        <source>&lt;p&gt;Степень локатора %1, различных корней %2: %3.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Locator degree %1, distinct roots %2: %3.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>не совпадают или степень больше t — за пределами исправления</source>
        <translation>they differ or the degree exceeds t — beyond correction</translation>
    </message>
    <message>
        <source>совпадают — ошибки в найденных позициях</source>
        <translation>they agree — the errors are at the positions found</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Мажоритарное декодирование&lt;/b&gt; по уровням, от r до 0 (ничья даёт 1).&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Majority decoding&lt;/b&gt; level by level, from r down to 0 (a tie gives 1).&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Остаток после уровня %1: %2&lt;/p&gt;</source>
        <translation>&lt;p&gt;Remainder after level %1: %2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Уровень %1: проверочных сумм на бит %2.&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;бит&lt;/th&gt;&lt;th&gt;проверочные суммы&lt;/th&gt;&lt;th&gt;за 0&lt;/th&gt;&lt;th&gt;за 1&lt;/th&gt;&lt;th&gt;итог&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;p&gt;Level %1: %2 check sums per bit.&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;bit&lt;/th&gt;&lt;th&gt;check sums&lt;/th&gt;&lt;th&gt;for 0&lt;/th&gt;&lt;th&gt;for 1&lt;/th&gt;&lt;th&gt;result&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>(не перечислены)</source>
        <translation>(not listed)</translation>
    </message>
    <message>
        <source>ничья → 1</source>
        <translation>tie → 1</translation>
    </message>
    <message>
        <source>&lt;p&gt;… и ещё голосований: %1.&lt;/p&gt;</source>
        <translation>&lt;p&gt;… and %1 more votes.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Уровень 0: вес остатка %1 из %2 → бит 0 = %3%4.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Level 0: remainder weight %1 of %2 → bit 0 = %3%4.&lt;/p&gt;</translation>
    </message>
    <message>
        <source> (ничья)</source>
        <translation> (tie)</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Перемежение&lt;/b&gt; глубины %1: внутреннее слово j составляют биты j, j + %1, j + %2, …&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;слово&lt;/th&gt;&lt;th&gt;ошибок найдено&lt;/th&gt;&lt;th&gt;итог&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Interleaving&lt;/b&gt; of depth %1: inner word j is made of bits j, j + %1, j + %2, …&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=3&gt;&lt;tr&gt;&lt;th&gt;word&lt;/th&gt;&lt;th&gt;errors found&lt;/th&gt;&lt;th&gt;result&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>за пределами исправления</source>
        <translation>beyond correction</translation>
    </message>
    <message>
        <source>без ошибок</source>
        <translation>no errors</translation>
    </message>
    <message>
        <source>исправлено</source>
        <translation>corrected</translation>
    </message>
    <message>
        <source>&lt;p&gt;Остальные внутренние слова (всего %1) приняты без ошибок.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The other inner words (%1 in all) were taken without errors.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Внутреннее слово %1 по шагам&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Inner word %1 step by step&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Принятое слово: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Received word: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Синдром s(x) = r(x) mod g(x): &lt;tt&gt;%1&lt;/tt&gt;&lt;br&gt;Лидер смежного класса из таблицы: &lt;tt&gt;%2&lt;/tt&gt;, вес %3&lt;/p&gt;</source>
        <translation>&lt;p&gt;Syndrome s(x) = r(x) mod g(x): &lt;tt&gt;%1&lt;/tt&gt;&lt;br&gt;Coset leader from the table: &lt;tt&gt;%2&lt;/tt&gt;, weight %3&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Исправленное слово: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;Corrected word: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Информационное слово: %1&lt;/p&gt;&lt;p&gt;%2&lt;/p&gt;</source>
        <translation>&lt;p&gt;Information word: %1&lt;/p&gt;&lt;p&gt;%2&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Внесено ошибок: %1%2.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Errors added: %1%2.&lt;/p&gt;</translation>
    </message>
    <message>
        <source> (позиции %1)</source>
        <translation> (positions %1)</translation>
    </message>
    <message>
        <source>&lt;p&gt;Декодированное слово совпадает с переданным.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The decoded word is the one sent.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Декодированное слово не совпадает с переданным.&lt;/b&gt;&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;The decoded word is not the one sent.&lt;/b&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Поле GF(2&lt;sup&gt;%1&lt;/sup&gt;)&lt;/h3&gt;&lt;p&gt;Неприводимый многочлен: %2 (&lt;tt&gt;%3&lt;/tt&gt;); примитивный элемент α = &lt;tt&gt;%4&lt;/tt&gt;.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Field GF(2&lt;sup&gt;%1&lt;/sup&gt;)&lt;/h3&gt;&lt;p&gt;Irreducible polynomial: %2 (&lt;tt&gt;%3&lt;/tt&gt;); primitive element α = &lt;tt&gt;%4&lt;/tt&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;table border=1 cellspacing=0 cellpadding=2&gt;&lt;tr&gt;&lt;th&gt;степень&lt;/th&gt;&lt;th&gt;многочлен&lt;/th&gt;&lt;th&gt;двоичный вид&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;table border=1 cellspacing=0 cellpadding=2&gt;&lt;tr&gt;&lt;th&gt;power&lt;/th&gt;&lt;th&gt;polynomial&lt;/th&gt;&lt;th&gt;binary&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Таблица поля показывается для m ≤ 8.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The field table is shown for m ≤ 8.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Циклотомические классы и минимальные многочлены&lt;/h3&gt;&lt;table border=1 cellspacing=0 cellpadding=2&gt;&lt;tr&gt;&lt;th&gt;класс&lt;/th&gt;&lt;th&gt;минимальный многочлен&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;h3&gt;Cyclotomic cosets and minimal polynomials&lt;/h3&gt;&lt;table border=1 cellspacing=0 cellpadding=2&gt;&lt;tr&gt;&lt;th&gt;coset&lt;/th&gt;&lt;th&gt;minimal polynomial&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;… и ещё классов: %1.&lt;/p&gt;</source>
        <translation>&lt;p&gt;… and %1 more cosets.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Порождающий многочлен g(x) — их произведение: %1&lt;/p&gt;</source>
        <translation>&lt;p&gt;The generator polynomial g(x) is their product: %1&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Таблица лидеров смежных классов&lt;/h3&gt;&lt;p&gt;Синдром s(x) = r(x) mod g(x) → лидер (слово наименьшего веса с этим синдромом). Поле «Найти» отбирает синдромы, начинающиеся с набранных цифр.&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=2&gt;&lt;tr&gt;&lt;th&gt;синдром&lt;/th&gt;&lt;th&gt;лидер&lt;/th&gt;&lt;th&gt;вес&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;h3&gt;Table of coset leaders&lt;/h3&gt;&lt;p&gt;Syndrome s(x) = r(x) mod g(x) → leader (the word of least weight with that syndrome). The field “Find” keeps the syndromes that begin with the digits typed.&lt;/p&gt;&lt;table border=1 cellspacing=0 cellpadding=2&gt;&lt;tr&gt;&lt;th&gt;syndrome&lt;/th&gt;&lt;th&gt;leader&lt;/th&gt;&lt;th&gt;weight&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Строки порождающей матрицы как одночлены&lt;/h3&gt;&lt;table border=1 cellspacing=0 cellpadding=2&gt;&lt;tr&gt;&lt;th&gt;строка&lt;/th&gt;&lt;th&gt;одночлен&lt;/th&gt;&lt;/tr&gt;</source>
        <translation>&lt;h3&gt;Rows of the generator matrix as monomials&lt;/h3&gt;&lt;table border=1 cellspacing=0 cellpadding=2&gt;&lt;tr&gt;&lt;th&gt;row&lt;/th&gt;&lt;th&gt;monomial&lt;/th&gt;&lt;/tr&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;… и ещё строк: %1.&lt;/p&gt;</source>
        <translation>&lt;p&gt;… and %1 more rows.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Порождающая матрица G (%1 × %2), позиции 0 … n − 1 слева направо&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Generator matrix G (%1 × %2), positions 0 … n − 1 from left to right&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Проверочная матрица H (%1 × %2), G·H&lt;sup&gt;T&lt;/sup&gt; = 0&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Check matrix H (%1 × %2), G·H&lt;sup&gt;T&lt;/sup&gt; = 0&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>&lt;p&gt;Матрицы показываются для n ≤ %1; сохраните их в файл кнопками выше.&lt;/p&gt;</source>
        <translation>&lt;p&gt;The matrices are shown for n ≤ %1; save them to a file with the buttons above.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Матрицы кода длины %1 не помещаются в памяти.</source>
        <translation>The matrices of a code of length %1 do not fit in memory.</translation>
    </message>
    <message>
        <source>Сохранить матрицы кода</source>
        <translation>Save the code&apos;s matrices</translation>
    </message>
    <message>
        <source>Таблица CSV (*.csv)|*.csv</source>
        <translation>CSV table (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>Текст (*.txt)|*.txt</source>
        <translation>Text (*.txt)|*.txt</translation>
    </message>
    <message>
        <source>Не удалось записать файл &quot;%1&quot;</source>
        <translation>Could not write the file &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>TErrorCurvesWnd</name>
    <message>
        <source>Флажок: показывать кривую на рисунке</source>
        <translation>Check box: show the curve in the plot</translation>
    </message>
    <message>
        <source>Eb/N0 задаётся от -10 до 40 дБ, первое не больше второго, шаг не меньше 0,05 дБ</source>
        <translation>Eb/N0 runs from -10 to 40 dB, the first not above the second, in steps of at least 0.05 dB</translation>
    </message>
    <message>
        <source>Нет показанных кодов: добавьте код или отметьте его в списке</source>
        <translation>No code shown: add a code or check one in the list</translation>
    </message>
    <message>
        <source>Считаются таблицы весов ошибок для расчётных кривых...</source>
        <translation>Counting the error weight tables for the calculated curves...</translation>
    </message>
    <message>
        <source>, Eb/N0 = %1 дБ</source>
        <translation>, Eb/N0 = %1 dB</translation>
    </message>
    <message>
        <source>%1 дБ</source>
        <translation>%1 dB</translation>
    </message>
    <message>
        <source>не достигнут</source>
        <translation>not reached</translation>
    </message>
    <message>
        <source>Выигрыш кодирования при BER 10⁻⁵: %1</source>
        <translation>Coding gain at BER 10⁻⁵: %1</translation>
    </message>
    <message>
        <source>Таблицы весов ошибок подсчитаны</source>
        <translation>Error weight tables counted</translation>
    </message>
    <message>
        <source>Неверное значение поля &quot;%s&quot;: %s</source>
        <translation>Invalid value of the field &quot;%s&quot;: %s</translation>
    </message>
    <message>
        <source>Вероятности ошибки должны лежать в (0, 1], и первая не больше второй</source>
        <translation>The error probabilities must lie in (0, 1], the first not above the second</translation>
    </message>
    <message>
        <source>Точка %d из %d: p = %s (уровень шума %s), слов %lld, ошибок в словах %lld</source>
        <translation>Point %d of %d: p = %s (noise level %s), %lld words, %lld word errors</translation>
    </message>
    <message>
        <source>Готово, точек: %d</source>
        <translation>Done, points: %d</translation>
    </message>
    <message>
        <source>Остановлено, точек: %d из %d</source>
        <translation>Stopped, points: %d of %d</translation>
    </message>
    <message>
        <source>Сохранить рисунок</source>
        <translation>Save plot</translation>
    </message>
    <message>
        <source>Рисунок PNG (*.png)|*.png|Рисунок SVG (*.svg)|*.svg</source>
        <translation>PNG picture (*.png)|*.png|SVG picture (*.svg)|*.svg</translation>
    </message>
    <message>
        <source>Сохранить таблицу</source>
        <translation>Save table</translation>
    </message>
    <message>
        <source>Таблица CSV (*.csv)|*.csv</source>
        <translation>CSV table (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>Не удалось записать файл &quot;%s&quot;</source>
        <translation>Could not write the file &quot;%s&quot;</translation>
    </message>
</context>
<context>
    <name>THelpWnd</name>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>TImageDemoWnd</name>
    <message>
        <source>Без шума</source>
        <translation>No noise</translation>
    </message>
    <message>
        <source>%1/%2 (p = %3 %)</source>
        <translation>%1/%2 (p = %3 %)</translation>
    </message>
    <message>
        <source>с шумом</source>
        <translation>with noise</translation>
    </message>
    <message>
        <source>декодированное</source>
        <translation>decoded</translation>
    </message>
    <message>
        <source>оригинал</source>
        <translation>original</translation>
    </message>
    <message>
        <source>Наложение шумов завершено на %d%%</source>
        <translation>Noise applied: %d%% done</translation>
    </message>
    <message>
        <source>Ошибки в битах: без кода %s %%, с кодом %s %%</source>
        <translation>Bit errors: without the code %s %%, with the code %s %%</translation>
    </message>
    <message>
        <source>&amp;Сохранить изображение...</source>
        <translation>&amp;Save picture...</translation>
    </message>
    <message>
        <source>Сохранить изображение</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>Изображения PNG (*.png)|*.png</source>
        <translation>PNG pictures (*.png)|*.png</translation>
    </message>
    <message>
        <source>Не удалось сохранить изображение в файл &quot;%s&quot;: %s</source>
        <translation>Could not save the picture to the file &quot;%s&quot;: %s</translation>
    </message>
</context>
<context>
    <name>TInterleaveConfigForm</name>
    <message numerus="yes">
        <source>бита</source>
        <translation>
            <numerusform>bit</numerusform>
            <numerusform>bits</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>бит</source>
        <translation>
            <numerusform>bit</numerusform>
            <numerusform>bits</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>байта</source>
        <translation>
            <numerusform>byte</numerusform>
            <numerusform>bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>байт</source>
        <translation>
            <numerusform>byte</numerusform>
            <numerusform>bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>от 1 до %d</source>
        <translation>from 1 to %d</translation>
    </message>
    <message>
        <source>Глубина перемежения должна быть целым числом от 1 до %d</source>
        <translation>The interleaving depth must be a whole number from 1 to %d</translation>
    </message>
    <message>
        <source>Исправляет любой пакет ошибок до %lld %s (до %lld %s)</source>
        <translation>Corrects any error burst of up to %lld %s (up to %lld %s)</translation>
    </message>
    <message>
        <source>Исправляет любой пакет ошибок до %lld %s (меньше байта)</source>
        <translation>Corrects any error burst of up to %lld %s (less than a byte)</translation>
    </message>
    <message>
        <source>Не исправляет ошибок: у внутреннего кода t = 0</source>
        <translation>Corrects no errors: the inner code has t = 0</translation>
    </message>
</context>
<context>
    <name>TMainWnd</name>
    <message>
        <source>Ошибка при создании кода</source>
        <translation>Error creating the code</translation>
    </message>
    <message>
        <source>Класс &quot;%s&quot; не зарегистрирован в системе</source>
        <translation>Class &quot;%s&quot; is not registered</translation>
    </message>
    <message>
        <source>Укажите файл для кодирования...</source>
        <translation>Choose the file to encode...</translation>
    </message>
    <message>
        <source>Все файлы|*.*</source>
        <translation>All files|*.*</translation>
    </message>
    <message>
        <source>Укажите имя закодированного файла...</source>
        <translation>Name the encoded file...</translation>
    </message>
    <message>
        <source>Закодированные файлы (*.enc)|*.enc</source>
        <translation>Encoded files (*.enc)|*.enc</translation>
    </message>
    <message>
        <source>Выберите файл для декодирования...</source>
        <translation>Choose the file to decode...</translation>
    </message>
    <message>
        <source>Закодированные файлы (*.enc)|*.enc|Все файлы (*.*)|*.*</source>
        <translation>Encoded files (*.enc)|*.enc|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>Введите имя декодированного файла...</source>
        <translation>Name the decoded file...</translation>
    </message>
    <message>
        <source>Выберите файл с изображением</source>
        <translation>Choose a picture file</translation>
    </message>
    <message>
        <source>&amp;Контрольная сумма</source>
        <translation>&amp;Checksum</translation>
    </message>
    <message>
        <source>Файл &quot;%s&quot; уже существует.
Заменить его?</source>
        <translation>The file &quot;%s&quot; already exists.
Replace it?</translation>
    </message>
    <message>
        <source>Файл &quot;%s&quot; не существует.
Создать его?</source>
        <translation>The file &quot;%s&quot; does not exist.
Create it?</translation>
    </message>
    <message>
        <source>&amp;Язык / Language</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>Окна будут на выбранном языке при следующем запуске программы.</source>
        <translation>The windows will show the chosen language the next time the program starts.</translation>
    </message>
</context>
<context>
    <name>TPicturePreview</name>
    <message>
        <source>%1 × %2 точек</source>
        <translation>%1 × %2 pixels</translation>
    </message>
    <message>
        <source>не изображение</source>
        <translation>not a picture</translation>
    </message>
</context>
</TS>
