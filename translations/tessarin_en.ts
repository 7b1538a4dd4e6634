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
        <translation type="unfinished"></translation>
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
</context>
<context>
    <name>BCHConfigForm</name>
    <message>
        <source>Настройка параметров БЧХ-кода...</source>
        <translation>BCH parameters</translation>
    </message>
    <message>
        <source>m =</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Параметр определяющий длину кодового слова</source>
        <translation>The parameter that sets the length of the code word</translation>
    </message>
    <message>
        <source>n = 2^m - 1 =</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>t = </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Количество исправляемых ошибок</source>
        <translation>Number of correctable errors</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Код</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>CodeNameLabel</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TimeResumeLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SpeedLabel</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorCurvesWnd</name>
    <message>
        <source>Кривые ошибок</source>
        <translation>Error curves</translation>
    </message>
    <message>
        <source>Код</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>CodeNameLabel</source>
        <translation type="unfinished"></translation>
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
        <source>0.0001</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;до</source>
        <translation>&amp;to</translation>
    </message>
    <message>
        <source>0.1</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>или &amp;ошибок в словах:</source>
        <translation>or word &amp;errors:</translation>
    </message>
    <message>
        <source>100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Начальное число:</source>
        <translation>Rando&amp;m seed:</translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DepthRangeLabel</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>k</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BurstLabel</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
        <translation>&amp;Code</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Кодировать...</source>
        <translation>&amp;Encode...</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Декодировать...</source>
        <translation>&amp;Decode...</translation>
    </message>
    <message>
        <source>Alt+D</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MiscUtils</name>
    <message>
        <source> bytes/sec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>r=</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>k</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>t</source>
        <translation type="unfinished"></translation>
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
    <name>TCodeWordWnd</name>
    <message>
        <source>Слово длиннее %d бит не показывается</source>
        <translation>Words longer than %d bits are not shown</translation>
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
        <translation type="unfinished"></translation>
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
